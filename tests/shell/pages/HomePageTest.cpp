// The bundled home page shows the phone as the device reports it: battery and
// charging, signal and operator, missed calls and unread messages, each redrawn
// when the device changes it; its clock is redrawn when the shown minute
// changes, by a timer set to the next minute boundary, and not in between.
#include "foundation/Timer.h"
#include "platform/clock/LocalTime.h"
#include "platform/phone/DeviceStatus.h"
#include "platform/pim/UnreadCounts.h"
#include "tests/shell/pages/BundledShell.h"
#include "tests/support/DeviceTestEnvironment.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/DisplayRequirement.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace phone = platform::phone;
namespace pim = platform::pim;

// The shell's script timers, held here: what they were set to, fired by hand.
struct HeldTimers {
    static inline std::vector<std::pair<uintptr_t, uint32_t>> sets;
    static inline platform::window::TIMERPROC proc = nullptr;
    static inline uintptr_t next = 500;

    static uintptr_t Set(platform::window::HWND, uintptr_t, uint32_t milliseconds, platform::window::TIMERPROC callback)
    {
        proc = callback;
        sets.emplace_back(++next, milliseconds);
        return next;
    }
    static bool Kill(platform::window::HWND, uintptr_t) { return true; }
};

platform::clock::SystemTime At(int hour, int minute, int second)
{
    platform::clock::SystemTime time;
    time.year = 2009;
    time.month = 3;
    time.day = 3;
    time.dayOfWeek = 2;
    time.hour = std::uint16_t(hour);
    time.minute = std::uint16_t(minute);
    time.second = std::uint16_t(second);
    return time;
}

class HomePageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TRELIN_SKIP_UNLESS_GRAPHICS(gl.Valid(), gl.Error());
        HeldTimers::sets.clear();
        previous = lodrin::timer::UsePlatformTimers({&HeldTimers::Set, &HeldTimers::Kill});
        setenv("LC_ALL", "C", 1);
        platform::clock::SetFakeLocalTime(At(13, 5, 40));
        page = std::make_unique<pagetest::BundledShell>();
    }
    void TearDown() override
    {
        page.reset();
        platform::clock::SetFakeLocalTime(std::nullopt);
        unsetenv("LC_ALL");
        if (previous.set)
            lodrin::timer::UsePlatformTimers(previous);
    }

    std::string Shown(const std::string &node) { return page->Eval(node + ":GetString()"); }

    TestUiDispatcher ui;
    testsupport::GlTestContext gl{480, 536};
    lodrin::timer::PlatformTimers previous{};
    std::unique_ptr<pagetest::BundledShell> page;
};

TEST_F(HomePageTest, ShowsTheDeviceAsItChanges)
{
    ASSERT_EQ(page->traces.Count("home: page script ran for Trelin://home.page"), 1);
    ASSERT_EQ(page->traces.Count("Lua Error"), 0) << page->Errors();
    // As the registry seed has the phone.
    EXPECT_EQ(Shown("HomeBattery"), "75%");
    EXPECT_EQ(Shown("HomeOperator"), "Larkspur Mobile");
    EXPECT_EQ(Shown("HomeMissedCount"), "0");
    EXPECT_EQ(page->Eval("HomeSmsCount.Opacity.value"), "45") << "a zero count is dimmed";

    struct Case {
        const char *change;
        std::function<bool()> make;
        const char *expression;
        const char *shows;
    } const cases[] = {
        {"battery 5", [] { return phone::SetBattery(5, false); }, "HomeBattery:GetString()", "5%"},
        {"battery fill", [] { return true; }, "math.floor(HomeBatteryFill.Size.width * 10 + 0.5)", "16"},
        {"battery 40 charging", [] { return phone::SetBattery(40, true); }, "HomeBattery:GetString()",
         "40% \xE2\x9A\xA1"},
        {"signal 0", [] { return phone::SetSignalStrength(0); }, "HomeOperator:GetString()",
         "No signal"},
        {"no bar lit", [] { return true; }, "HomeSignal1.Opacity.value", "40"},
        {"signal 60", [] { return phone::SetSignalStrength(60) && phone::SetOperatorName(u"Kestrel"); },
         "HomeOperator:GetString()", "Kestrel"},
        {"three bars lit", [] { return true; }, "HomeSignal3.Opacity.value", "100"},
        {"the fourth not", [] { return true; }, "HomeSignal4.Opacity.value", "40"},
        {"unread sms 3", [] { return pim::SetUnread(pim::MessageKind::Sms, 3); },
         "HomeSmsCount:GetString()", "3"},
        {"unread email 2", [] { return pim::SetUnread(pim::MessageKind::Email, 2); },
         "HomeEmailCount:GetString()", "2"},
        {"missed 4", [] { return phone::SetMissedCalls(4); }, "HomeMissedCount:GetString()", "4"},
        {"a count shows at full strength", [] { return true; }, "HomeMissedCount.Opacity.value",
         "100"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.change);
        ASSERT_TRUE(c.make());
        EXPECT_TRUE(ui.RunUntil([&] { return page->Eval(c.expression) == c.shows; })) << page->Eval(c.expression);
    }
    EXPECT_EQ(page->traces.Count("Lua Error"), 0) << page->Errors();
}

TEST_F(HomePageTest, TheClockRedrawsWhenTheMinuteChangesAndNotInBetween)
{
    const std::string now = page->Eval("Time_GetNow():GetTimeString(TimeFormatOptions_Default)");
    EXPECT_EQ(Shown("HomeTime"), now);
    EXPECT_EQ(Shown("HomeDate"), "Tuesday, March 03, 2009");
    EXPECT_EQ(page->traces.Count("home: clock"), 1);
    // The page's clock is one timer, due at the next minute boundary, 20 s away;
    // the only other is the focus mark's look at its control, a frame apart.
    std::vector<std::pair<uintptr_t, uint32_t>> clocks;
    for (const auto &set : HeldTimers::sets) {
        if (set.second > 1000)
            clocks.push_back(set);
        else
            EXPECT_EQ(set.second, 33u) << "a timer other than the clock and the focus mark's";
    }
    ASSERT_EQ(clocks.size(), 1u);
    EXPECT_EQ(clocks.back().second, 20050u);
    const uintptr_t id = clocks.back().first;

    // A tick just short of the minute redraws nothing and waits for the rest.
    platform::clock::SetFakeLocalTime(At(13, 5, 59));
    HeldTimers::proc(nullptr, 0, id, 0);
    EXPECT_EQ(page->traces.Count("home: clock"), 1);
    EXPECT_EQ(HeldTimers::sets.back().second, 1050u);

    // The minute turns: one redraw, and the next tick a minute on.
    platform::clock::SetFakeLocalTime(At(13, 6, 0));
    HeldTimers::proc(nullptr, 0, HeldTimers::sets.back().first, 0);
    EXPECT_EQ(page->traces.Count("home: clock"), 2);
    EXPECT_NE(Shown("HomeTime"), now);
    EXPECT_EQ(HeldTimers::sets.back().second, 60050u);
    EXPECT_EQ(page->traces.Count("Lua Error"), 0) << page->Errors();
}

} // namespace
