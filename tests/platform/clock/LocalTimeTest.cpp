/*
 * Checks the conversions between calendar fields, file times and local and universal time, the
 * refusal of dates that do not exist, and the pinned local time, which holds for the whole process
 * until it is cleared.
 */
#include <gtest/gtest.h>

#include "platform/clock/LocalTime.h"

namespace clk = platform::clock;

namespace {

TEST(LocalTimeTest, FileTimesAndSystemTimesRoundTrip)
{
    // The third field is the day of the week, before the day: this is 12 December 2026,
    // 17:57:18.250.
    const clk::SystemTime time{2026, 12, 6, 12, 17, 57, 18, 250};
    std::uint64_t fileTime = 0;
    ASSERT_TRUE(clk::SystemTimeToFileTime(time, fileTime));
    clk::SystemTime back;
    ASSERT_TRUE(clk::FileTimeToSystemTime(fileTime, back));
    EXPECT_EQ(back.year, 2026);
    EXPECT_EQ(back.dayOfWeek, 6); // a Saturday
    EXPECT_EQ(back.minute, 57);
    EXPECT_EQ(back.milliseconds, 250);
    // 1601-01-01 is file time 0.
    ASSERT_TRUE(clk::SystemTimeToFileTime(clk::SystemTime{1601, 1, 1, 1, 0, 0, 0, 0}, fileTime));
    EXPECT_EQ(fileTime, 0u);
}

TEST(LocalTimeTest, DaysAMonthDoesNotHaveAreRefused)
{
    std::uint64_t fileTime = 0;
    EXPECT_FALSE(clk::SystemTimeToFileTime(clk::SystemTime{2026, 2, 0, 30, 0, 0, 0, 0}, fileTime));
    EXPECT_FALSE(clk::SystemTimeToFileTime(clk::SystemTime{2026, 13, 0, 1, 0, 0, 0, 0}, fileTime));
    // A default time has month and day 0, which no calendar has.
    EXPECT_FALSE(clk::SystemTimeToFileTime(clk::SystemTime{}, fileTime));
    clk::SystemTime time;
    EXPECT_FALSE(clk::FileTimeToSystemTime(~0ull, time));
}

// Compares only the way there and back, so the test holds in whatever time zone the host is set
// to.
TEST(LocalTimeTest, LocalAndUniversalAreInverse)
{
    std::uint64_t universal = 0, local = 0, back = 0;
    ASSERT_TRUE(clk::SystemTimeToFileTime(clk::SystemTime{2026, 7, 0, 1, 12, 0, 0, 0}, universal));
    ASSERT_TRUE(clk::FileTimeToLocalFileTime(universal, local));
    ASSERT_TRUE(clk::LocalFileTimeToFileTime(local, back));
    EXPECT_EQ(back, universal);
}

TEST(LocalTimeTest, APinnedLocalTimeIsWhatTheProcessReads)
{
    const clk::SystemTime pinned{2026, 1, 1, 5, 10, 0, 0, 0};
    clk::SetFakeLocalTime(pinned);
    const clk::SystemTime now = clk::GetLocalTime();
    EXPECT_EQ(now.day, 5);
    EXPECT_EQ(now.hour, 10);
    std::uint64_t local = 0, universal = 0;
    // Universal time has to follow the pin as well: the pinned fields taken as local time and
    // converted must give exactly what the system clock reports.
    ASSERT_TRUE(clk::SystemTimeToFileTime(pinned, local));
    ASSERT_TRUE(clk::LocalFileTimeToFileTime(local, universal));
    EXPECT_EQ(clk::GetSystemTimeAsFileTime(), universal);
    // Clears the pin, or later tests in this process would go on reading January 2026.
    clk::SetFakeLocalTime(std::nullopt);
    EXPECT_NE(clk::GetLocalTime().year, 0);
}

} // namespace
