/*
 * Wraps the platform clock's conversions between calendar fields and 64-bit file times. ToLocal
 * and ToUTC turn the fields into a file time, shift it and come back through FromFileTime, so a
 * failure at any step ends in an empty time.
 */
#include "shell/Time.h"

#include <cstring>

namespace Trelin::Services {

namespace clk = platform::clock;

Time Time::GetNow()
{
    return Time(clk::GetLocalTime());
}

Time Time::FromFileTime(std::uint64_t fileTime)
{
    Time result;
    if (fileTime != 0 && !clk::FileTimeToSystemTime(fileTime, result.m_time))
        result = Time();
    return result;
}

bool Time::IsValid() const
{
    // Smaller units are left out: a time with only seconds set counts as no time.
    return m_time.year || m_time.month || m_time.day || m_time.hour || m_time.minute;
}

Time Time::ToLocal() const
{
    std::uint64_t universal = 0, local = 0;
    if (!IsValid() || !clk::SystemTimeToFileTime(m_time, universal) || !clk::FileTimeToLocalFileTime(universal, local))
        return Time();
    return FromFileTime(local);
}

Time Time::ToUTC() const
{
    std::uint64_t universal = 0, local = 0;
    if (!IsValid() || !clk::SystemTimeToFileTime(m_time, local) || !clk::LocalFileTimeToFileTime(local, universal))
        return Time();
    return FromFileTime(universal);
}

bool Time::operator==(const Time &other) const
{
    // Compares all 16 bytes, so times that differ only in a field IsValid ignores are still
    // unequal.
    return std::memcmp(&m_time, &other.m_time, sizeof(m_time)) == 0;
}

} // namespace Trelin::Services
