/*
 * Converts between calendar fields, file times and the C library's seconds since 1970, and answers
 * the current time as either of the first two. The conversions pass through whole seconds and
 * milliseconds, so anything finer is lost. Both current-time functions look at the pinned time
 * first, under its mutex, and otherwise add the device offset to the host's clock.
 */
#include "platform/clock/LocalTime.h"

#include "platform/clock/DeviceClock.h"

#include <mutex>
#include <sys/time.h>
#include <time.h>

namespace platform::clock {
namespace {

// Seconds between 1601-01-01 and 1970-01-01.
constexpr std::int64_t kEpochDifference = 11644473600LL;
constexpr std::int64_t kTicksPerSecond = 10000000LL;

std::mutex g_fakeMutex;
std::optional<SystemTime> g_fake;

bool FileTimeToUnix(std::uint64_t fileTime, std::int64_t &seconds, std::uint32_t &ms)
{
    // From here on the ticks are signed and not negative, so the remainder below cannot be
    // negative either.
    if (fileTime > std::uint64_t(INT64_MAX))
        return false;
    const std::int64_t ticks = std::int64_t(fileTime);
    // For example, 116444736015000000 ticks are 11644473601 whole seconds and 5000000 ticks over,
    // giving second 1 of 1970 and 500 ms.
    seconds = ticks / kTicksPerSecond - kEpochDifference;
    ms = std::uint32_t((ticks % kTicksPerSecond) / 10000);
    return true;
}

std::uint64_t UnixToFileTime(std::int64_t seconds, std::uint32_t ms)
{
    return std::uint64_t((seconds + kEpochDifference) * kTicksPerSecond + std::int64_t(ms) * 10000);
}

SystemTime FromTm(const tm &t, std::uint32_t ms)
{
    SystemTime s;
    s.year = std::uint16_t(t.tm_year + 1900);
    s.month = std::uint16_t(t.tm_mon + 1);
    s.dayOfWeek = std::uint16_t(t.tm_wday);
    s.day = std::uint16_t(t.tm_mday);
    s.hour = std::uint16_t(t.tm_hour);
    s.minute = std::uint16_t(t.tm_min);
    s.second = std::uint16_t(t.tm_sec);
    s.milliseconds = std::uint16_t(ms);
    return s;
}

bool ToTm(const SystemTime &s, tm &t)
{
    // The day is only held to 31 here; SystemTimeToFileTime finds days such as 30 February. The
    // day of the week is not looked at.
    if (s.month < 1 || s.month > 12 || s.day < 1 || s.day > 31 || s.hour > 23 || s.minute > 59 || s.second > 59 ||
        s.milliseconds > 999 || s.year < 1601 || s.year > 30827)
        return false;
    t = tm{};
    t.tm_year = s.year - 1900;
    t.tm_mon = s.month - 1;
    t.tm_mday = s.day;
    t.tm_hour = s.hour;
    t.tm_min = s.minute;
    t.tm_sec = s.second;
    return true;
}

} // namespace

SystemTime GetLocalTime()
{
    {
        std::lock_guard lock(g_fakeMutex);
        if (g_fake)
            return *g_fake;
    }
    timeval now;
    gettimeofday(&now, nullptr);
    tm local;
    // The offset goes in before the zone is applied, so daylight saving follows the shifted date.
    time_t seconds = time_t(now.tv_sec + DeviceClockOffset());
    localtime_r(&seconds, &local);
    return FromTm(local, std::uint32_t(now.tv_usec / 1000));
}

std::uint64_t GetSystemTimeAsFileTime()
{
    {
        std::lock_guard lock(g_fakeMutex);
        if (g_fake) {
            std::uint64_t local = 0, universal = 0;
            // The lock is still held here, which works because neither conversion takes it. A
            // pinned time that does not convert falls through to the host's clock.
            if (SystemTimeToFileTime(*g_fake, local) && LocalFileTimeToFileTime(local, universal))
                return universal;
        }
    }
    timeval now;
    gettimeofday(&now, nullptr);
    return UnixToFileTime(now.tv_sec + DeviceClockOffset(), std::uint32_t(now.tv_usec / 1000));
}

bool SystemTimeToFileTime(const SystemTime &time, std::uint64_t &fileTime)
{
    tm t;
    if (!ToTm(time, t))
        return false;
    const time_t seconds = timegm(&t);
    // timegm normalises a day the month does not have; the platform refuses it.
    if (t.tm_mday != time.day)
        return false;
    fileTime = UnixToFileTime(seconds, time.milliseconds);
    return true;
}

bool FileTimeToSystemTime(std::uint64_t fileTime, SystemTime &time)
{
    std::int64_t seconds = 0;
    std::uint32_t ms = 0;
    if (!FileTimeToUnix(fileTime, seconds, ms))
        return false;
    tm t;
    const time_t s = time_t(seconds);
    if (!gmtime_r(&s, &t))
        return false;
    time = FromTm(t, ms);
    return true;
}

bool FileTimeToLocalFileTime(std::uint64_t universal, std::uint64_t &local)
{
    std::int64_t seconds = 0;
    std::uint32_t ms = 0;
    if (!FileTimeToUnix(universal, seconds, ms))
        return false;
    tm t;
    const time_t s = time_t(seconds);
    if (!localtime_r(&s, &t))
        return false;
    // tm_gmtoff is the zone's seconds east of UTC at that moment, daylight saving included: 3600
    // moves 11:00 to 12:00.
    local = UnixToFileTime(seconds + t.tm_gmtoff, ms);
    return true;
}

bool LocalFileTimeToFileTime(std::uint64_t local, std::uint64_t &universal)
{
    std::int64_t seconds = 0;
    std::uint32_t ms = 0;
    if (!FileTimeToUnix(local, seconds, ms))
        return false;
    tm t;
    // The value already holds local fields, so gmtime_r splits them without a zone shift and
    // mktime then reads them as local time.
    const time_t s = time_t(seconds);
    if (!gmtime_r(&s, &t))
        return false;
    // Lets mktime work out whether daylight saving applied on that date; the 0 left by gmtime_r
    // would claim it did not.
    t.tm_isdst = -1;
    const time_t back = mktime(&t);
    universal = UnixToFileTime(std::int64_t(back), ms);
    return true;
}

void SetFakeLocalTime(std::optional<SystemTime> time)
{
    std::lock_guard lock(g_fakeMutex);
    g_fake = time;
}

} // namespace platform::clock
