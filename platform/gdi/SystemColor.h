#pragma once
// The system colours of the phone's theme, as the core library answers them:
// an index with the flag 0x40000000, the colour as 0x00BBGGRR.
#include <cstdint>

namespace platform::gdi {

inline constexpr std::uint32_t SYS_COLOR_INDEX_FLAG = 0x40000000u;

// 0 for an index the theme does not have.
std::uint32_t GetSysColor(std::uint32_t index);

} // namespace platform::gdi
