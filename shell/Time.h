#pragma once
// A date and time in the platform's 16-byte system-time layout; all fields
// zero means no time.
#include <cstdint>

#include "platform/clock/LocalTime.h"

namespace Trelin::Services {

class Time {
public:
    Time() = default;
    explicit Time(const platform::clock::SystemTime &time) : m_time(time) {}

    // The current local date and time.
    static Time GetNow();
    // A zero file time gives no time.
    static Time FromFileTime(std::uint64_t fileTime);

    // Any of year, month, day, hour or minute set.
    bool IsValid() const;
    // Universal to local and back; a time that is not valid gives no time.
    Time ToLocal() const;
    Time ToUTC() const;

    const platform::clock::SystemTime &Get() const { return m_time; }
    platform::clock::SystemTime &Get() { return m_time; }

    bool operator==(const Time &other) const;

private:
    platform::clock::SystemTime m_time;
};
static_assert(sizeof(Time) == 16);

} // namespace Trelin::Services
