#pragma once
// The platform's calendar time: the 16-byte system-time record, 64-bit file
// times (100 ns units since 1601-01-01 UTC) and the local time zone. Tests can
// pin the local time the whole process reads.
#include <cstdint>
#include <optional>

namespace platform::clock {

struct SystemTime {
    std::uint16_t year = 0;
    std::uint16_t month = 0;     // 1-12
    std::uint16_t dayOfWeek = 0; // 0 Sunday
    std::uint16_t day = 0;
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    std::uint16_t milliseconds = 0;
};
static_assert(sizeof(SystemTime) == 16);

// The current local date and time (the pinned one while set).
SystemTime GetLocalTime();
// The current universal time as a file time.
std::uint64_t GetSystemTimeAsFileTime();

// False for a time outside what a file time can hold or a field out of range.
bool SystemTimeToFileTime(const SystemTime &time, std::uint64_t &fileTime);
bool FileTimeToSystemTime(std::uint64_t fileTime, SystemTime &time);
// Between universal and local file times, by the local zone at that moment.
bool FileTimeToLocalFileTime(std::uint64_t universal, std::uint64_t &local);
bool LocalFileTimeToFileTime(std::uint64_t local, std::uint64_t &universal);

// Test control: pins the local time (and so the universal time) that
// GetLocalTime and GetSystemTimeAsFileTime answer; nullopt returns to the clock.
void SetFakeLocalTime(std::optional<SystemTime> time);

} // namespace platform::clock
