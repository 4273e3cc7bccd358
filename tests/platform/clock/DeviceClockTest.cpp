// The phone's clock set apart from the host's: local and universal time move together,
// for every process of the device, and only a well-formed offset counts.
#include "platform/clock/DeviceClock.h"
#include "platform/clock/LocalTime.h"
#include "platform/fs/RuntimeFolder.h"
#include "tests/support/PeerProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace pclock = platform::clock;
using testsupport::PeerProcess;

namespace {

constexpr int64_t kDay = 24 * 3600;
constexpr uint64_t kTicksPerSecond = 10000000;

// Local time in whole seconds since 1601, the start of file times. Going through the calendar
// fields makes two readings plain numbers that can be subtracted.
uint64_t LocalSeconds()
{
    uint64_t fileTime = 0;
    pclock::SystemTimeToFileTime(pclock::GetLocalTime(), fileTime);
    return fileTime / kTicksPerSecond;
}

// Registered before main runs. The program started again in this role prints its own reading of
// the clock and ends.
const bool g_reader = testsupport::PeerRole("clock-reader", [] {
    testsupport::PeerSay(std::to_string(LocalSeconds()));
    return 0;
});

TEST(DeviceClockTest, AnOffsetMovesTheTimeOfEveryProcess)
{
    const uint64_t before = LocalSeconds();
    const uint64_t universalBefore = pclock::GetSystemTimeAsFileTime() / kTicksPerSecond;
    ASSERT_TRUE(pclock::SetDeviceClockOffset(400 * kDay));
    EXPECT_EQ(pclock::DeviceClockOffset(), 400 * kDay);
    // The five seconds allow for the time the test itself takes, starting a process included.
    EXPECT_NEAR(double(LocalSeconds() - before), double(400 * kDay), 5.0);
    EXPECT_NEAR(double(pclock::GetSystemTimeAsFileTime() / kTicksPerSecond - universalBefore), double(400 * kDay), 5.0);

    // A new process that is told nothing of the offset has to find it by itself.
    PeerProcess peer("clock-reader");
    EXPECT_NEAR(std::stod(peer.ReadLine()) - double(before), double(400 * kDay), 5.0);

    ASSERT_TRUE(pclock::SetDeviceClockOffset(-kDay));
    // Both readings become doubles before the subtraction, because the difference is negative here
    // and would wrap round as an unsigned number.
    EXPECT_NEAR(double(LocalSeconds()) - double(before), double(-kDay), 5.0) << "a change is seen at once";
    ASSERT_TRUE(pclock::SetDeviceClockOffset(0));
    EXPECT_EQ(pclock::DeviceClockOffset(), 0);
    EXPECT_NEAR(double(LocalSeconds()), double(before), 5.0);

    // A pinned time stays pinned whatever the device clock says.
    pclock::SystemTime pinned;
    pinned.year = 2030;
    pinned.month = 6;
    pinned.day = 1;
    pclock::SetFakeLocalTime(pinned);
    pclock::SetDeviceClockOffset(kDay);
    EXPECT_EQ(pclock::GetLocalTime().year, 2030);
    pclock::SetFakeLocalTime(std::nullopt);
    pclock::SetDeviceClockOffset(0);
}

TEST(DeviceClockTest, OnlyAWellFormedOffsetCounts)
{
    // The limit is a thousand years of 366 days: 366 * 86400 * 1000 = 31622400000, so the last
    // case is one second too many.
    struct Case {
        const char *text;
        bool good;
        int64_t seconds;
    } cases[] = {
        {"86400\n", true, 86400},
        {"-3600", true, -3600},
        {"+5", true, 5},
        {"", false, 0},
        {"-", false, 0},
        {"12x", false, 0},
        {"99999999999999999999", false, 0},
        {"31622400001", false, 0}, // past a thousand years
    };
    for (const Case &c : cases) {
        int64_t seconds = 0;
        EXPECT_EQ(pclock::ParseClockOffset(c.text, std::strlen(c.text), seconds), c.good) << c.text;
        if (c.good) {
            EXPECT_EQ(seconds, c.seconds) << c.text;
        }
    }
    // Written behind the clock's back: the next call has to read the file again and take text that
    // is no number as 0.
    std::ofstream(platform::fs::RuntimePath("state/clock-offset")) << "tomorrow\n";
    EXPECT_EQ(pclock::DeviceClockOffset(), 0) << "a spoilt file is no offset";
    // 2^40 seconds is about 1.1 * 10^12, far past the limit. The call after it puts a well-formed
    // offset back in place of the spoilt file.
    EXPECT_FALSE(pclock::SetDeviceClockOffset(int64_t(1) << 40));
    pclock::SetDeviceClockOffset(0);
}

} // namespace
