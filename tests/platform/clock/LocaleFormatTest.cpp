// The platform's date and time formatters: pictures, the locale's own formats
// (from the C library's locale, or pinned) and the flags that trim them.
#include "platform/clock/LocaleFormat.h"
#include "platform/text/Utf.h"
#include "tests/support/HeapBlockCounter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

namespace clk = platform::clock;

clk::SystemTime Afternoon()
{
    clk::SystemTime t;
    t.year = 2008;
    t.month = 12;
    t.day = 31;
    t.hour = 13;
    t.minute = 5;
    t.second = 9;
    return t;
}

std::string Time(unsigned flags, const std::u16string *picture = nullptr)
{
    return platform::text::ToUtf8(clk::FormatTime(Afternoon(), flags, picture));
}

std::string Date(unsigned flags, const std::u16string *picture = nullptr)
{
    return platform::text::ToUtf8(clk::FormatDate(Afternoon(), flags, picture));
}

class LocaleFormatTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("LC_ALL", "C", 1); }
    void TearDown() override
    {
        clk::SetFakeConventions(std::nullopt);
        unsetenv("LC_ALL");
    }
};

TEST_F(LocaleFormatTest, TheCLocalesOwnFormats)
{
    const clk::LocaleConventions c = clk::CurrentConventions();
    EXPECT_EQ(platform::text::ToUtf8(c.timePicture), "HH:mm:ss");
    EXPECT_EQ(platform::text::ToUtf8(c.shortDatePicture), "MM/dd/yy");
    EXPECT_EQ(platform::text::ToUtf8(clk::TimeFormatSetting()), "1");
    EXPECT_EQ(Time(0), "13:05:09");
    EXPECT_EQ(Time(clk::kTimeNoSeconds), "13:05");
    EXPECT_EQ(Time(clk::kTimeNoMinutesOrSeconds), "13");
    EXPECT_EQ(Date(0), "12/31/08");
    EXPECT_EQ(Date(clk::kDateLongDate), "Wednesday, December 31, 2008");
    EXPECT_EQ(Date(clk::kDateYearMonth), "December, 2008");
}

// A list formats a time and a date for every row it shows: once the locale has
// been read, that takes a few blocks for the texts formatted, not a copy of the
// locale's forty-odd names and pictures each time.
TEST_F(LocaleFormatTest, FormattingInTheLocalesOwnWayCopiesNoneOfItsNames)
{
    if (!heapcount::Counting())
        GTEST_SKIP() << "this build keeps its heap on the sanitizer's allocator";
    ASSERT_EQ(Time(clk::kTimeNoSeconds), "13:05"); // the locale read
    constexpr int kCalls = 20;
    std::size_t length = 0;
    const long before = heapcount::Blocks();
    for (int i = 0; i < kCalls; ++i) {
        length += clk::FormatTime(Afternoon(), clk::kTimeNoSeconds, nullptr).size();
        length += clk::FormatDate(Afternoon(), 0, nullptr).size();
    }
    const long blocks = heapcount::Blocks() - before;
    EXPECT_EQ(length, kCalls * (5U + 8U));
    EXPECT_LE(blocks, kCalls * 4) << blocks << " blocks for " << kCalls << " times and dates";
}

// A row's time formatted into the string the caller keeps: the locale's own
// picture, trimmed by the flags, is not made again for each call, and the text
// fits the room the string already has.
TEST_F(LocaleFormatTest, FormattingIntoAKeptStringTakesNoBlock)
{
    if (!heapcount::Counting())
        GTEST_SKIP() << "this build keeps its heap on the sanitizer's allocator";
    std::u16string time, date;
    time.reserve(32);
    date.reserve(32);
    auto format = [&] {
        clk::FormatTime(Afternoon(), clk::kTimeNoSeconds, nullptr, time);
        clk::FormatTime(Afternoon(), clk::kTimeNoSeconds | clk::kTimeNoTimeMarker, nullptr, time);
        clk::FormatDate(Afternoon(), clk::kDateLongDate, nullptr, date);
    };
    format(); // the locale read, the trimmed pictures made
    const long before = heapcount::Blocks();
    for (int i = 0; i < 20; ++i)
        format();
    EXPECT_EQ(heapcount::Blocks() - before, 0);
    EXPECT_EQ(platform::text::ToUtf8(time), "13:05");
    EXPECT_EQ(platform::text::ToUtf8(date), "Wednesday, December 31, 2008");
}

// The trimmed pictures follow the conventions in effect, whichever were used
// before; the kept string holds only the latest text.
TEST_F(LocaleFormatTest, TheLocalesOwnPictureFollowsItsConventions)
{
    clk::LocaleConventions c = clk::CurrentConventions();
    c.am = u"AM";
    c.pm = u"PM";
    struct Case {
        std::u16string picture;
        unsigned flags;
        const char *text;
    } cases[] = {
        {u"HH:mm:ss", clk::kTimeNoSeconds, "13:05"},
        {u"h:mm:ss tt", clk::kTimeNoSeconds, "1:05 PM"},
        {u"h:mm:ss tt", clk::kTimeNoSeconds | clk::kTimeNoTimeMarker, "1:05"},
        {u"HH.mm.ss", clk::kTimeNoSeconds, "13.05"},
        {u"HH.mm.ss", 0, "13.05.09"},
        {u"HH.mm.ss", clk::kTimeNoMinutesOrSeconds, "13"},
    };
    std::u16string kept = u"a text longer than any time formatted here";
    for (const Case &each : cases) {
        c.timePicture = each.picture;
        clk::SetFakeConventions(c);
        EXPECT_EQ(Time(each.flags), each.text) << platform::text::ToUtf8(each.picture);
        clk::FormatTime(Afternoon(), each.flags, nullptr, kept);
        EXPECT_EQ(platform::text::ToUtf8(kept), each.text) << platform::text::ToUtf8(each.picture);
    }
    clk::SystemTime bad = Afternoon();
    bad.minute = 60;
    clk::FormatTime(bad, 0, nullptr, kept);
    EXPECT_EQ(kept, u"");
}

TEST_F(LocaleFormatTest, PicturesAndTheirLiterals)
{
    struct Case {
        std::u16string picture;
        bool date;
        const char *text;
    } cases[] = {
        {u"h:m:s t", false, "1:5:9 P"},
        {u"hh 'o''clock' tt", false, "01 o'clock PM"},
        {u"H.mm 'h'", false, "13.05 h"},
        // Letters of the other kind are text.
        {u"HH:mm dd", false, "13:05 dd"},
        {u"yyyy-MM-dd", true, "2008-12-31"},
        {u"d/M/y ddd MMM", true, "31/12/8 Wed Dec"},
        {u"dddd 'at' hh", true, "Wednesday at hh"},
        {u"'unterminated", true, "unterminated"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.date ? Date(0, &c.picture) : Time(0, &c.picture), c.text) << platform::text::ToUtf8(c.picture);
}

TEST_F(LocaleFormatTest, TrimmingTheMarkerWhereverItStands)
{
    clk::LocaleConventions c = clk::CurrentConventions();
    c.am = u"AM";
    c.pm = u"PM";
    c.timePicture = u"h:mm:ss tt";
    clk::SetFakeConventions(c);
    EXPECT_EQ(platform::text::ToUtf8(clk::TimeFormatSetting()), "0");
    EXPECT_EQ(Time(clk::kTimeNoSeconds), "1:05 PM");
    EXPECT_EQ(Time(clk::kTimeNoSeconds | clk::kTimeNoTimeMarker), "1:05");
    c.timePicture = u"tt h:mm:ss";
    clk::SetFakeConventions(c);
    EXPECT_EQ(Time(clk::kTimeNoSeconds | clk::kTimeNoTimeMarker), "1:05");
}

TEST_F(LocaleFormatTest, FieldsOutOfRangeFormatNothing)
{
    clk::SystemTime bad = Afternoon();
    bad.month = 13;
    EXPECT_EQ(clk::FormatDate(bad, 0, nullptr), u"");
    bad = Afternoon();
    bad.hour = 24;
    EXPECT_EQ(clk::FormatTime(bad, 0, nullptr), u"");
}

} // namespace
