#pragma once
// The user's interface language as a LANGID (0x0409 US English, 0x0C0A Spanish, ...):
// HKCU "MUI" "CurLang", as the phone keeps it; 0x0409 when it is not set.
#include <cstdint>

namespace platform::today {

inline constexpr uint16_t kDefaultUILanguage = 0x0409;

uint16_t UserDefaultUILanguage();

} // namespace platform::today
