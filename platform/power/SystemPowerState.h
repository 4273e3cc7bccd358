#pragma once
// The system power state's name as the power manager reports it ("on", "suspended",
// "resuming"), the same for every process of the runtime folder ("state/power-state"
// there; "on" until something sets it). `trelin-device power` changes it; every
// change is recorded (PowerRecord.h).
#include <string>
#include <string_view>

namespace platform::power {

// Names are at most this many characters, as the power manager hands them out.
inline constexpr size_t kMaxPowerStateName = 260;

inline constexpr char16_t kPowerStateOn[] = u"on";
inline constexpr char16_t kPowerStateSuspended[] = u"suspended";
inline constexpr char16_t kPowerStateResuming[] = u"resuming";

// False when the state cannot be read (the name is then empty).
bool GetSystemPowerState(std::u16string &name);
// False for an empty or too long name, or when it cannot be stored.
bool SetSystemPowerState(std::u16string_view name);

} // namespace platform::power
