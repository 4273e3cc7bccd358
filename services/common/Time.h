#pragma once
// A date and time in the platform's 16-byte system-time layout; all fields
// zero means no time. Formatting follows the user's locale conventions.
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/BString.h"
#include "platform/clock/LocalTime.h"

namespace Trelin::Services {

enum class TimeFormatOptions : std::int32_t { Default = 0, ExcludeTimeMarker = 1 };
enum class DateFormatOptions : std::int32_t {
    Default = 0,
    UseShortDate = 1,
    UseLongDate = 2,
    UseDayOfWeek = 3,
    UseYearMonth = 4,
};

class Time {
public:
    Time() = default;
    explicit Time(const platform::clock::SystemTime &time) : m_time(time) {}

    // The current local date and time.
    static Time GetNow();
    // A zero file time gives no time.
    static Time FromFileTime(std::uint64_t fileTime);
    // Whether the user's time format uses the 24-hour clock (also when it cannot be read).
    static bool IsTwentyFourHour();
    // Whole minutes from first to second, truncated toward zero.
    static std::int64_t GetMinutesBetweenTheseTwoTimes(const Time &first, const Time &second);

    // Any of year, month, day, hour or minute set.
    bool IsValid() const;
    // Universal to local and back; a time that is not valid gives no time.
    Time ToLocal() const;
    Time ToUTC() const;
    // Without any change of zone; 0 for a time that is not valid.
    std::uint64_t ToFileTime() const;

    // At most 127 characters; empty when the formatter refuses the time.
    Bstrlib::BString GetTimeString(TimeFormatOptions options) const;
    Bstrlib::BString GetTimeString(const Bstrlib::BString &picture) const;
    Bstrlib::BString GetDateString(DateFormatOptions options) const;
    Bstrlib::BString GetDateString(const Bstrlib::BString &picture) const;
    // The same texts, in a buffer of the calling thread that its next formatting
    // overwrites: for a caller that copies the text at once (a script reading a
    // row's times), which then takes no block for it.
    std::u16string_view FormatTimeString(TimeFormatOptions options) const;
    std::u16string_view FormatTimeString(std::u16string_view picture) const;
    std::u16string_view FormatDateString(DateFormatOptions options) const;
    std::u16string_view FormatDateString(std::u16string_view picture) const;

    // Whether the other date moved by the offsets (month arithmetic keeps the last
    // day of a month on the last day) falls on this date; false when either time is
    // not valid. Calendar fields out of range throw std::out_of_range.
    bool IsSameDay(const Time &other, int years = 0, int months = 0, int days = 0) const;
    // Today or one of the six days before it; false for a time that is not valid.
    bool IsWithinLastWeek() const;

    const platform::clock::SystemTime &Get() const { return m_time; }
    platform::clock::SystemTime &Get() { return m_time; }

    bool operator==(const Time &other) const;

private:
    platform::clock::SystemTime m_time;
};
static_assert(sizeof(Time) == 16);

} // namespace Trelin::Services
