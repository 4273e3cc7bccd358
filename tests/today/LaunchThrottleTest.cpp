// The relaunch throttle, on the platform's clock: three quick relaunches in a row are
// allowed, the fourth is refused, and a launch more than 300 seconds after the last
// starts the count afresh; setting the phone's clock neither hides nor invents a
// quick relaunch.
#include "platform/clock/Clock.h"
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
constexpr int64_t kDay = 86400;

// The phone's clock set to `local` seconds after a fixed start (before it when
// negative).
void SetLocalClock(int64_t local)
{
    uint64_t base = 0;
    pclock::SystemTime start;
    start.year = 2025;
    start.month = 3;
    start.day = 14;
    start.hour = 9;
    pclock::SystemTimeToFileTime(start, base);
    pclock::SystemTime now;
    pclock::FileTimeToSystemTime(base + uint64_t(local * int64_t(kSecond)), now);
    pclock::SetFakeLocalTime(now);
}

// Both clocks stopped; they move only when told.
class Clocks {
public:
    Clocks()
    {
        pclock::SetFake(true);
        m_start = pclock::PerformanceCounter();
    }
    ~Clocks()
    {
        pclock::SetFake(false);
        pclock::SetFakeLocalTime(std::nullopt);
    }
    // `seconds` after the start on the steady clock, the phone's clock showing `local`.
    void At(int64_t seconds, int64_t local)
    {
        pclock::AdvanceFake(m_start + seconds * 1000000000 - pclock::PerformanceCounter());
        SetLocalClock(local);
    }
    // As time passes with nobody touching the phone's clock.
    void At(int64_t seconds) { At(seconds, seconds); }

private:
    int64_t m_start = 0;
};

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
    Clocks clocks;
    for (const Step &step : steps) {
        clocks.At(int64_t(step.at));
        EXPECT_EQ(Launch(), step.allowed) << step.at << " s";
        EXPECT_EQ(ItemSettings::ReadLaunchCounter(), step.counter) << step.at << " s";
    }
}

TEST(LaunchThrottleTest, SettingThePhonesClockNeitherHidesNorInventsAQuickRelaunch)
{
    struct Step {
        int64_t at;    // seconds on the steady clock
        int64_t local; // what the phone's clock shows then
        bool allowed;
        uint32_t counter;
    } steps[] = {
        {0, 0, true, 0},
        {10, 10 + 3600, true, 1},      // set an hour forward: still 10 s after the last
        {20, 20 - 2 * 3600, true, 2},  // set two hours back
        {30, 30 + kDay, true, 3},      // a day forward
        {40, 40 + 2 * kDay, false, 3}, // the fourth quick one, however far forward
        {30 + 300, 30 + 300 + kDay, false, 3},
        {30 + 301, 30 - kDay, true, 0}, // set back a day, but 301 s went by: a fresh count
        {30 + 311, 30 - kDay + 10, true, 1},
        {30 + 311 + 400, 30 - kDay + 10, true, 0}, // 400 s with the clock stopped back
    };
    Clocks clocks;
    for (const Step &step : steps) {
        clocks.At(step.at, step.local);
        EXPECT_EQ(Launch(), step.allowed) << "at " << step.at << " s, the clock at " << step.local << " s";
        EXPECT_EQ(ItemSettings::ReadLaunchCounter(), step.counter)
            << "at " << step.at << " s, the clock at " << step.local << " s";
    }
}

// A "LastLaunch" this process did not write (an earlier home screen's, or the
// activator's reset) is all there is to go by: it is compared with the phone's clock.
TEST(LaunchThrottleTest, ALastLaunchFromElsewhereGoesByThePhonesClock)
{
    struct Case {
        int64_t lastLaunch; // seconds after the fixed start; in registry terms
        bool zero;          // "LastLaunch" reset to 0
        uint32_t counter;
        bool allowed;
        uint32_t written;
    } cases[] = {
        {0, true, 3, true, 0},     // reset by the activator
        {-100, false, 1, true, 2}, // 100 s ago
        {-100, false, 3, false, 3}, {-301, false, 3, true, 0},
        {3600, false, 3, true, 0}, // an hour ahead: the clock was set back since, not a quick launch
        {1, false, 0, true, 0},
    };
    Clocks clocks;
    clocks.At(0);
    for (const Case &c : cases) {
        // Written as another process writes it.
        const uint64_t now = ItemSettings::LocalNow();
        const uint64_t value = c.zero ? 0 : uint64_t(int64_t(now) + c.lastLaunch * int64_t(kSecond));
        registry::Key key;
        ASSERT_EQ(registry::CreateKey(registry::HKEY_CURRENT_USER, u"Software\\Qxv\\Trelin", key),
                  registry::ERROR_SUCCESS);
        registry::SetValue(key, u"LastLaunch", registry::REG_BINARY, reinterpret_cast<const uint8_t *>(&value),
                           sizeof value);
        registry::CloseKey(key);
        ASSERT_TRUE(ItemSettings::SaveLaunchCounter(c.counter));
        EXPECT_EQ(LaunchThrottle::Check(), c.allowed) << c.lastLaunch << " s";
        EXPECT_EQ(ItemSettings::ReadLaunchCounter(), c.written) << c.lastLaunch << " s";
    }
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
        {0, 3, true, 0}, // never launched (or reset by the activator)
        {now - 301 * kSecond, 3, true, 0},
        {now - 300 * kSecond, 2, true, 3},
        {now + 3600 * kSecond, 1, true, 0}, // in the future: the clock was set back, not a quick launch
        {now + 3600 * kSecond, 3, true, 0},
        {now + 1, 3, true, 0},
        {now, 7, false, 7},
    };
    for (const Case &c : cases) {
        const auto decision = LaunchThrottle::Decide(LaunchThrottle::Since(now, c.lastLaunch), c.counter);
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
