// The relaunch throttle, on the platform's clock: three quick relaunches in a row are
// allowed, the fourth is refused, and a launch more than 300 seconds after the last
// starts the count afresh.
#include "platform/clock/LocalTime.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/registry/RegistryApi.h"
#include "tests/support/DebugCapture.h"
#include "today/ItemSettings.h"
#include "today/LaunchThrottle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace pclock = platform::clock;
namespace registry = platform::registry;
using Trelin::Today::ItemSettings;
using Trelin::Today::LaunchThrottle;

namespace {

constexpr uint64_t kSecond = 10000000;

void At(uint64_t seconds)
{
    uint64_t base = 0;
    pclock::SystemTime start;
    start.year = 2025;
    start.month = 3;
    start.day = 14;
    start.hour = 9;
    pclock::SystemTimeToFileTime(start, base);
    pclock::SystemTime now;
    pclock::FileTimeToSystemTime(base + seconds * kSecond, now);
    pclock::SetFakeLocalTime(now);
}

// A launch as the item makes one: allowed by the throttle, then the last launch is now.
bool Launch()
{
    if (!LaunchThrottle::Check())
        return false;
    ItemSettings::SaveLastLaunch(ItemSettings::LocalNow());
    return true;
}

TEST(LaunchThrottleTest, TheFourthQuickRelaunchIsRefused)
{
    struct Step {
        uint64_t at;
        bool allowed;
        uint32_t counter;
    } steps[] = {
        {0, true, 0},  {10, true, 1}, {20, true, 2}, {30, true, 3},
        {40, false, 3},          // refused, nothing written
        {30 + 300, false, 3},    // exactly 300 s after the last launch is still recent
        {30 + 301, true, 0},     // more than 300 s: a fresh count
        {30 + 302, true, 1},
    };
    for (const Step &step : steps) {
        At(step.at);
        EXPECT_EQ(Launch(), step.allowed) << step.at << " s";
        EXPECT_EQ(ItemSettings::ReadLaunchCounter(), step.counter) << step.at << " s";
    }
    pclock::SetFakeLocalTime(std::nullopt);
}

TEST(LaunchThrottleTest, DecisionsByTheLastLaunch)
{
    const uint64_t now = 1000 * kSecond;
    struct Case {
        uint64_t lastLaunch;
        uint32_t counter;
        bool allowed;
        uint32_t written;
    } cases[] = {
        {0, 3, true, 0},                       // never launched (or reset by the activator)
        {now - 301 * kSecond, 3, true, 0},
        {now - 300 * kSecond, 2, true, 3},
        {now + 3600 * kSecond, 1, true, 2},    // in the future: recent
        {now + 3600 * kSecond, 3, false, 3},
        {now, 7, false, 7},
    };
    for (const Case &c : cases) {
        const auto decision = LaunchThrottle::Decide(now, c.lastLaunch, c.counter);
        EXPECT_EQ(decision.allowed, c.allowed) << c.lastLaunch;
        EXPECT_EQ(decision.writeCounter, c.allowed) << c.lastLaunch;
        if (c.allowed) {
            EXPECT_EQ(decision.counter, c.written) << c.lastLaunch;
        }
    }
}

TEST(LaunchThrottleTest, TheLastLaunchIsEightBytesAndAFailedWriteIsTold)
{
    ASSERT_TRUE(ItemSettings::SaveLastLaunch(0x0123456789ABCDEFull));
    EXPECT_EQ(ItemSettings::ReadLastLaunch(), 0x0123456789ABCDEFull);
    const uint8_t shortValue[4] = {1, 2, 3, 4};
    registry::Key key;
    ASSERT_EQ(registry::CreateKey(registry::HKEY_CURRENT_USER, u"Software\\Qxv\\Trelin", key), registry::ERROR_SUCCESS);
    registry::SetValue(key, u"LastLaunch", registry::REG_BINARY, shortValue, sizeof shortValue);
    registry::CloseKey(key);
    EXPECT_EQ(ItemSettings::ReadLastLaunch(), 0u) << "any other size is no last launch";

    // A device whose registry cannot be written: the write fails, and says so.
    const std::string blocked = platform::fs::DeviceRoot() + "/blocked";
    std::filesystem::create_directories(platform::fs::DeviceRoot());
    { std::ofstream(blocked) << "a file where a folder should be"; }
    platform::fs::SetDeviceRoot(blocked + "/device");
    testsupport::DebugCapture output;
    EXPECT_FALSE(ItemSettings::SaveLastLaunch(1));
    EXPECT_FALSE(ItemSettings::SaveLaunchCounter(1));
    EXPECT_TRUE(output.Contains(u"[TrelinToday]: could not write LastLaunch to the registry"));
    EXPECT_TRUE(output.Contains(u"[TrelinToday]: could not write LaunchCounter to the registry"));
    platform::fs::SetDeviceRoot({});
}

} // namespace
