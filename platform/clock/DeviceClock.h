#pragma once
// The emulated phone's clock may be set apart from the host's, as a user sets a
// phone's clock: an offset in seconds that every process of the runtime folder adds
// to the host's time (kept in "state/clock-offset" there). The local time and the
// universal time (LocalTime.h) both follow it; tick counts (Clock.h) do not, as a
// phone's do not when its clock is set. `trelin-device clock` sets it.
#include <cstddef>
#include <cstdint>

namespace platform::clock {

// 0 when none is set or it cannot be read.
std::int64_t DeviceClockOffset();
// 0 returns to the host's time. False when it cannot be stored.
bool SetDeviceClockOffset(std::int64_t seconds);

// The offset is a decimal number of seconds (a sign allowed), at most a thousand
// years either way; false for anything else.
bool ParseClockOffset(const char *text, std::size_t size, std::int64_t &seconds);

} // namespace platform::clock
