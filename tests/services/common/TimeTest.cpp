// Dates and times as the shell's services hand them to pages: validity, minutes
// between times, calendar comparisons with month arithmetic, zone conversions and
// the user's formats, with a pinned clock, zone and locale conventions.
#include "platform/clock/LocalTime.h"
#include "platform/clock/LocaleFormat.h"
#include "services/common/Time.h"
#include "tests/support/HeapBlockCounter.h"
#include "tests/support/Narrow.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <time.h>

namespace {

using testsupport::Narrow;

using Bstrlib::BString;
using platform::clock::SystemTime;
using Trelin::Services::DateFormatOptions;
using Trelin::Services::Time;
using Trelin::Services::TimeFormatOptions;

Time At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    SystemTime t;
    t.year = std::uint16_t(year);
    t.month = std::uint16_t(month);
    t.day = std::uint16_t(day);
    t.hour = std::uint16_t(hour);
    t.minute = std::uint16_t(minute);
    t.second = std::uint16_t(second);
    return Time(t);
}

std::string Text(const Time &time)
{
    const SystemTime &t = time.Get();
    char text[40];
    std::snprintf(text, sizeof(text), "%d-%d-%d %d:%02d", t.year, t.month, t.day, t.hour, t.minute);
    return text;
}

// A 12-hour convention such as an English user would have.
platform::clock::LocaleConventions TwelveHour()
{
    platform::clock::LocaleConventions c;
    c.timePicture = u"h:mm:ss tt";
    c.shortDatePicture = u"M/d/yyyy";
    c.longDatePicture = u"dddd, MMMM dd, yyyy";
    c.yearMonthPicture = u"MMMM, yyyy";
    c.am = u"AM";
    c.pm = u"PM";
    c.dayNames = {u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday"};
    c.abbreviatedDayNames = {u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};
    c.monthNames = {u"January", u"February", u"March", u"April", u"May", u"June", u"July", u"August",
                    u"September", u"October", u"November", u"December"};
    c.abbreviatedMonthNames = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun", u"Jul", u"Aug",
                               u"Sep", u"Oct", u"Nov", u"Dec"};
    return c;
}

class TimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char *zone = std::getenv("TZ");
        m_zone = zone ? zone : "";
        m_hadZone = zone != nullptr;
        // A POSIX rule, so that no zone database is needed.
        setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        tzset();
    }
    void TearDown() override
    {
        platform::clock::SetFakeLocalTime(std::nullopt);
        platform::clock::SetFakeConventions(std::nullopt);
        if (m_hadZone)
            setenv("TZ", m_zone.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::string m_zone;
    bool m_hadZone = false;
};

TEST_F(TimeTest, ValidityCountsTheCalendarFieldsButNotSeconds)
{
    SystemTime onlySeconds;
    onlySeconds.second = 30;
    onlySeconds.milliseconds = 5;
    onlySeconds.dayOfWeek = 3;
    EXPECT_FALSE(Time(onlySeconds).IsValid());
    SystemTime onlyMinute;
    onlyMinute.minute = 1;
    EXPECT_TRUE(Time(onlyMinute).IsValid());
    EXPECT_FALSE(Time().IsValid());
    EXPECT_EQ(Time().ToFileTime(), 0u);
}

TEST_F(TimeTest, MinutesBetweenTruncateTowardZero)
{
    EXPECT_EQ(Time::GetMinutesBetweenTheseTwoTimes(At(2009, 3, 1, 10, 0, 59), At(2009, 3, 1, 10, 1, 0)), 0);
    EXPECT_EQ(Time::GetMinutesBetweenTheseTwoTimes(At(2009, 3, 1, 10, 1, 0), At(2009, 3, 1, 10, 0, 0)), -1);
    EXPECT_EQ(Time::GetMinutesBetweenTheseTwoTimes(At(2009, 3, 1, 10, 0), At(2009, 3, 1, 9, 30)), -30);
    EXPECT_EQ(Time::GetMinutesBetweenTheseTwoTimes(At(2009, 2, 28, 23, 0), At(2009, 3, 1, 1, 0)), 120);
}

TEST_F(TimeTest, SameDayMovesTheOtherDateByCalendarOffsets)
{
    struct Case {
        Time mine, other;
        int years, months, days;
        bool same;
    } cases[] = {
        // The last day of February less a month is the last day of January.
        {At(2009, 1, 31), At(2009, 2, 28), 0, -1, 0, true},
        {At(2009, 1, 28), At(2009, 2, 28), 0, -1, 0, false},
        // Any other day is clipped to the shorter month.
        {At(2009, 2, 28), At(2009, 3, 30), 0, -1, 0, true},
        {At(2008, 2, 29), At(2009, 2, 28), -1, 0, 0, true},
        {At(2009, 3, 1, 23, 59), At(2009, 3, 2, 0, 1), 0, 0, -1, true},
        {At(2009, 3, 1, 8), At(2009, 3, 1, 20), 0, 0, 0, true},
        {At(2009, 3, 1), At(2009, 3, 2), 0, 0, 0, false},
        {Time(), At(2009, 3, 2), 0, 0, 0, false},
        {At(2009, 3, 2), Time(), 0, 0, 0, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.mine.IsSameDay(c.other, c.years, c.months, c.days), c.same)
            << c.mine.Get().year << "-" << c.mine.Get().month << "-" << c.mine.Get().day << " vs "
            << c.other.Get().month << "-" << c.other.Get().day;
    // A day the month does not have is refused with the calendar's own text.
    try {
        At(2009, 2, 30).IsSameDay(At(2009, 2, 1));
        FAIL() << "no exception";
    } catch (const std::out_of_range &e) {
        EXPECT_STREQ(e.what(), "Day of month is not valid for year");
    }
}

TEST_F(TimeTest, WithinLastWeekIsTodayAndTheSixDaysBefore)
{
    platform::clock::SetFakeLocalTime(At(2009, 3, 3, 12).Get());
    EXPECT_TRUE(At(2009, 3, 3, 23).IsWithinLastWeek());
    EXPECT_TRUE(At(2009, 2, 25, 0).IsWithinLastWeek()) << "six days ago, across the month's end";
    EXPECT_FALSE(At(2009, 2, 24, 23).IsWithinLastWeek()) << "seven days ago";
    EXPECT_FALSE(At(2009, 3, 4).IsWithinLastWeek()) << "tomorrow";
    // No time is never within the last week (it used to throw).
    EXPECT_FALSE(Time().IsWithinLastWeek());
}

TEST_F(TimeTest, ZoneConversionsFollowTheLocalZoneAtThatMoment)
{
    // Berlin: UTC+1 in winter, UTC+2 from the last Sunday of March.
    EXPECT_EQ(Text(At(2009, 1, 15, 12, 30).ToUTC()), "2009-1-15 11:30");
    EXPECT_EQ(Text(At(2009, 7, 15, 12, 30).ToUTC()), "2009-7-15 10:30");
    EXPECT_EQ(Text(At(2009, 12, 31, 23, 30).ToLocal()), "2010-1-1 0:30");
    EXPECT_EQ(Text(At(2009, 7, 15, 10, 30).ToLocal().ToUTC()), "2009-7-15 10:30");
    // The hour that the clocks skip in spring does not exist locally.
    EXPECT_EQ(Text(At(2009, 3, 29, 0, 59).ToLocal()), "2009-3-29 1:59");
    EXPECT_EQ(Text(At(2009, 3, 29, 1, 0).ToLocal()), "2009-3-29 3:00");
    EXPECT_FALSE(Time().ToUTC().IsValid());
    // The converted times carry their day of the week.
    EXPECT_EQ(At(2009, 12, 31, 23, 30).ToLocal().Get().dayOfWeek, 5);
}

TEST_F(TimeTest, FormatsFollowTheUsersConventions)
{
    platform::clock::SetFakeConventions(TwelveHour());
    const Time afternoon = At(2008, 12, 31, 13, 5, 9);
    EXPECT_EQ(Narrow(afternoon.GetTimeString(TimeFormatOptions::Default)), "1:05 PM");
    EXPECT_EQ(Narrow(afternoon.GetTimeString(TimeFormatOptions::ExcludeTimeMarker)), "1:05");
    EXPECT_EQ(Narrow(afternoon.GetTimeString(BString(u"HH'h'mm ss"))), "13h05 09");
    EXPECT_EQ(Narrow(afternoon.GetDateString(DateFormatOptions::Default)), "12/31/2008");
    EXPECT_EQ(Narrow(afternoon.GetDateString(DateFormatOptions::UseShortDate)), "12/31/2008");
    EXPECT_EQ(Narrow(afternoon.GetDateString(DateFormatOptions::UseLongDate)), "Wednesday, December 31, 2008");
    EXPECT_EQ(Narrow(afternoon.GetDateString(DateFormatOptions::UseDayOfWeek)), "Wednesday");
    EXPECT_EQ(Narrow(afternoon.GetDateString(DateFormatOptions::UseYearMonth)), "December, 2008");
    EXPECT_EQ(Narrow(afternoon.GetDateString(BString(u"ddd d MMM yy 'o''clock'"))), "Wed 31 Dec 08 o'clock");
    EXPECT_FALSE(Time::IsTwentyFourHour());
    EXPECT_EQ(Narrow(At(2008, 12, 31, 0, 30).GetTimeString(TimeFormatOptions::Default)), "12:30 AM");
    // Out-of-range fields leave the text empty; long pictures stop at 127 characters.
    EXPECT_EQ(Narrow(At(2008, 13, 1).GetDateString(DateFormatOptions::Default)), "");
    EXPECT_EQ(afternoon.GetDateString(BString(std::u16string(300, u'x'))).view().size(), 127u);
}

// A list formats the times and days of every row it shows: each text costs the
// one block it is returned in, however long the picture and the text, and none
// when it is read from the thread's buffer.
TEST_F(TimeTest, EachFormattedTextTakesOneBlock)
{
    if (!heapcount::Counting())
        GTEST_SKIP() << "this build keeps its heap on the sanitizer's allocator";
    platform::clock::SetFakeConventions(TwelveHour());
    const Time afternoon = At(2008, 12, 31, 13, 5, 9);
    const BString picture(u"dddd, d MMMM yyyy 'at' HH:mm:ss");
    auto format = [&] {
        return afternoon.GetTimeString(TimeFormatOptions::Default).view().size() +
               afternoon.GetTimeString(TimeFormatOptions::ExcludeTimeMarker).view().size() +
               afternoon.GetTimeString(BString(u"ss")).view().size() +
               afternoon.GetDateString(DateFormatOptions::UseShortDate).view().size() +
               afternoon.GetDateString(DateFormatOptions::UseLongDate).view().size() +
               afternoon.GetDateString(picture).view().size();
    };
    const std::size_t length = format(); // the conventions and pictures read
    const long before = heapcount::Blocks();
    EXPECT_EQ(format(), length);
    // Six texts and the "ss" picture's own string.
    EXPECT_EQ(heapcount::Blocks() - before, 7);

    // The forms a script reads its rows' times through give the same texts, in
    // the thread's buffer, and take no block at all.
    const auto text = [](const BString &b) {
        return std::u16string(b.view());
    };
    const std::u16string expected[] = {text(afternoon.GetTimeString(TimeFormatOptions::Default)),
                                       text(afternoon.GetTimeString(TimeFormatOptions::ExcludeTimeMarker)),
                                       text(afternoon.GetTimeString(BString(u"ss"))),
                                       text(afternoon.GetDateString(DateFormatOptions::UseShortDate)),
                                       text(afternoon.GetDateString(DateFormatOptions::UseLongDate)),
                                       text(afternoon.GetDateString(picture))};
    const long viewsBefore = heapcount::Blocks();
    const bool same[] = {afternoon.FormatTimeString(TimeFormatOptions::Default) == expected[0],
                         afternoon.FormatTimeString(TimeFormatOptions::ExcludeTimeMarker) == expected[1],
                         afternoon.FormatTimeString(u"ss") == expected[2],
                         afternoon.FormatDateString(DateFormatOptions::UseShortDate) == expected[3],
                         afternoon.FormatDateString(DateFormatOptions::UseLongDate) == expected[4],
                         afternoon.FormatDateString(picture.view()) == expected[5]};
    EXPECT_EQ(heapcount::Blocks() - viewsBefore, 0);
    for (std::size_t i = 0; i < std::size(same); ++i)
        EXPECT_TRUE(same[i]) << "text " << i << ": " << Narrow(BString(std::u16string_view(expected[i])));
}

TEST_F(TimeTest, TheCLocaleUsesTheTwentyFourHourClock)
{
    setenv("LC_ALL", "C", 1);
    EXPECT_TRUE(Time::IsTwentyFourHour());
    EXPECT_EQ(Narrow(At(2008, 12, 31, 13, 5, 9).GetTimeString(TimeFormatOptions::Default)), "13:05");
    EXPECT_EQ(Narrow(At(2008, 12, 31, 13, 5, 9).GetDateString(DateFormatOptions::Default)), "12/31/08");
    EXPECT_EQ(Narrow(At(2008, 12, 31, 13, 5, 9).GetDateString(DateFormatOptions::UseDayOfWeek)), "Wednesday");
    unsetenv("LC_ALL");
}

} // namespace
