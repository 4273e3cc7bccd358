/*
 * Wraps a system-time structure with zone conversions, calendar comparisons and locale formatting.
 * Conversions pass through 64-bit file times, where zero stands for no time in both directions.
 * Formatting writes into a scratch kept per thread: the view methods return a window onto it and
 * the BString methods build their result from that window. Day comparisons go through Gregorian
 * dates, which leave out the time of day.
 */
#include "services/common/Time.h"

#include "platform/clock/LocaleFormat.h"

#include <boost/date_time/gregorian/gregorian.hpp>

#include <cstring>

namespace Trelin::Services {

namespace clk = platform::clock;

namespace {

constexpr size_t kMaxFormatted = 127;
// 60 seconds of 10,000,000 ticks, since a file time counts units of 100 ns.
constexpr std::int64_t kTicksPerMinute = 600000000LL;

// Cuts without copying: a text of 200 units gives its first 127, a shorter one comes back whole.
// The view points into the string passed in, so that must outlive it.
std::u16string_view Limited(const std::u16string &text)
{
    return std::u16string_view(text).substr(0, kMaxFormatted);
}

// The texts of one formatting call, kept per thread with their room: a list
// formats the times of every row it shows, and only the result is new.
struct Scratch {
    // Separate from the result, because the formatter is given both strings in the same call.
    std::u16string picture;
    std::u16string text;
};

Scratch &ThreadScratch()
{
    thread_local Scratch scratch;
    return scratch;
}

// The locale's time or date in a text of at most kMaxFormatted units, in the
// thread's scratch: with a null picture the locale's own, with the flags.
std::u16string_view FormattedTime(const clk::SystemTime &time, unsigned flags, const std::u16string *picture)
{
    Scratch &scratch = ThreadScratch();
    clk::FormatTime(time, flags, picture, scratch.text);
    return Limited(scratch.text);
}

std::u16string_view FormattedDate(const clk::SystemTime &time, unsigned flags, const std::u16string *picture)
{
    Scratch &scratch = ThreadScratch();
    clk::FormatDate(time, flags, picture, scratch.text);
    return Limited(scratch.text);
}

// The picture as the formatters take it, in the thread's scratch.
const std::u16string *Picture(std::u16string_view picture)
{
    Scratch &scratch = ThreadScratch();
    // Assigning reuses the string's room. The pointer returned stays the same for the thread, but
    // the next picture replaces what it points to.
    scratch.picture.assign(picture);
    return &scratch.picture;
}

boost::gregorian::date DateOf(const clk::SystemTime &t)
{
    return boost::gregorian::date(t.year, t.month, t.day);
}

} // namespace

Time Time::GetNow()
{
    return Time(clk::GetLocalTime());
}

Time Time::FromFileTime(std::uint64_t fileTime)
{
    Time result;
    // Zero skips the conversion and leaves all fields zero. After a failed conversion the result
    // is made anew, so nothing written to the fields on the way can pass for a time.
    if (fileTime != 0 && !clk::FileTimeToSystemTime(fileTime, result.m_time))
        result = Time();
    return result;
}

bool Time::IsTwentyFourHour()
{
    const std::u16string setting = clk::TimeFormatSetting();
    // Only a setting that begins with '0' means the 12-hour clock; an empty one counts as 24-hour.
    return setting.empty() || setting[0] != u'0';
}

std::int64_t Time::GetMinutesBetweenTheseTwoTimes(const Time &first, const Time &second)
{
    const std::int64_t from = static_cast<std::int64_t>(first.ToFileTime());
    const std::int64_t to = static_cast<std::int64_t>(second.ToFileTime());
    // Integer division drops the rest: 90 seconds apart is 900,000,000 ticks and gives 1, and with
    // the two times swapped -1.
    return (to - from) / kTicksPerMinute;
}

bool Time::IsValid() const
{
    // Smaller fields do not count: a structure with nothing but its seconds set is still no time,
    // while midnight on a real date is valid through its date.
    return m_time.year || m_time.month || m_time.day || m_time.hour || m_time.minute;
}

Time Time::ToLocal() const
{
    std::uint64_t universal = 0, local = 0;
    // The order matters: the second conversion reads what the first one wrote, and a failure at
    // either step gives no time.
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

std::uint64_t Time::ToFileTime() const
{
    std::uint64_t fileTime = 0;
    if (!IsValid() || !clk::SystemTimeToFileTime(m_time, fileTime))
        return 0;
    return fileTime;
}

std::u16string_view Time::FormatTimeString(TimeFormatOptions options) const
{
    const unsigned flags = options == TimeFormatOptions::ExcludeTimeMarker ? clk::kTimeNoSeconds | clk::kTimeNoTimeMarker
                                                                            : clk::kTimeNoSeconds;
    return FormattedTime(m_time, flags, nullptr);
}

std::u16string_view Time::FormatTimeString(std::u16string_view picture) const
{
    return FormattedTime(m_time, 0, Picture(picture));
}

std::u16string_view Time::FormatDateString(DateFormatOptions options) const
{
    switch (options) {
    case DateFormatOptions::UseLongDate: return FormattedDate(m_time, clk::kDateLongDate, nullptr);
    case DateFormatOptions::UseYearMonth: return FormattedDate(m_time, clk::kDateYearMonth, nullptr);
    case DateFormatOptions::UseDayOfWeek: {
        static const std::u16string weekday = u"dddd";
        return FormattedDate(m_time, 0, &weekday);
    }
    // Default and UseShortDate both end here: no flags and no picture, which leaves the form to
    // the locale.
    default: return FormattedDate(m_time, 0, nullptr);
    }
}

std::u16string_view Time::FormatDateString(std::u16string_view picture) const
{
    return FormattedDate(m_time, 0, Picture(picture));
}

Bstrlib::BString Time::GetTimeString(TimeFormatOptions options) const
{
    return Bstrlib::BString(FormatTimeString(options));
}

Bstrlib::BString Time::GetTimeString(const Bstrlib::BString &picture) const
{
    return Bstrlib::BString(FormatTimeString(picture.view()));
}

Bstrlib::BString Time::GetDateString(DateFormatOptions options) const
{
    return Bstrlib::BString(FormatDateString(options));
}

Bstrlib::BString Time::GetDateString(const Bstrlib::BString &picture) const
{
    return Bstrlib::BString(FormatDateString(picture.view()));
}

bool Time::IsSameDay(const Time &other, int years, int months, int days) const
{
    if (!IsValid() || !other.IsValid())
        return false;
    const boost::gregorian::date mine = DateOf(m_time);
    boost::gregorian::date moved = DateOf(other.m_time);
    // Years, months and days are applied in this order, and the order shows at month ends. 30
    // January 2023 moved by one month and one day goes to 28 February and then 1 March; with the
    // day first it would reach 31 January and then 28 February.
    if (years != 0)
        moved += boost::gregorian::months(years * 12);
    if (months != 0)
        moved += boost::gregorian::months(months);
    if (days != 0)
        moved += boost::gregorian::days(days);
    return moved == mine;
}

bool Time::IsWithinLastWeek() const
{
    // A time that is not valid has no date to compare.
    if (!IsValid())
        return false;
    const boost::gregorian::date today = DateOf(GetNow().m_time);
    // Today gives 0 and six days ago 6, which both pass; tomorrow gives -1 and a week ago 7, which
    // do not. GetNow is local time, so this time must be local too for the days to line up.
    const long difference = (today - DateOf(m_time)).days();
    return difference >= 0 && difference <= 6;
}

bool Time::operator==(const Time &other) const
{
    // Compares every field, including those IsValid ignores, so two times in the same minute with
    // different seconds are not equal.
    return std::memcmp(&m_time, &other.m_time, sizeof(m_time)) == 0;
}

} // namespace Trelin::Services
