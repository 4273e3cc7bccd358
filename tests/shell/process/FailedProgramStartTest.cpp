// A destination whose program is not here: the page that asked stays in front and
// keeps running (it is not told that another program came), and its script learns
// that the destination did not open and why. With the program there, the page is
// told as before.
#include "tests/shell/process/FixtureContent.h"
#include "tests/shell/process/ShellProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using shelltest::ShellProcess;

namespace {

// A page that runs a timer until another program comes in front, as the display
// page does with its clock; its left softkey opens the phone's clock settings.
const std::u16string kClockScript = uR"(
local ticks = 0
ticker = timer(0.1)
ticker.OnElapsed:connect(function()
    ticks = ticks + 1
    trace("tick " .. ticks)
end)
Shell_GetOnNavigateTo():connect(function(location)
    ticker:Stop()
    trace("away to " .. location)
end)
_application:SetLeftSoftkey(Softkey("Clock", function()
    local opened, why = Shell_NavigateTo(ShellLocation_Clock)
    trace("clock opened: " .. tostring(opened) .. ", " .. tostring(why))
end))
trace("home page loaded")
)";

class FailedProgramStartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
        shell.PrepareDevice();
        shelltest::WriteFixtureContent(shell.DevicePath(""), "Start.tvx", kClockScript);
    }

    // Started on the clock page, its softkey pressed with the key a person uses.
    void PressClock()
    {
        ASSERT_TRUE(shell.Start());
        ASSERT_TRUE(shell.WaitForLog("home page loaded")) << shell.Log();
        ASSERT_TRUE(shell.WaitForLog("tick 1")) << shell.Log();
        ASSERT_EQ(shell.RunScreen({"key", "F1"}), 0);
        ASSERT_TRUE(shell.WaitForLog("clock opened: ")) << shell.Log();
    }

    ShellProcess shell;
};

TEST_F(FailedProgramStartTest, ThePageStaysRunningAndLearnsWhy)
{
    PressClock();
    EXPECT_TRUE(shell.WaitForLog("clock opened: false, program not found: ctlpnl.exe")) << shell.Log();
    EXPECT_TRUE(shell.WaitForLog("Could not open: program not found: ctlpnl.exe")) << shell.Log();
    EXPECT_EQ(shell.CountInLog("away to"), 0u) << shell.Log();
    // Its timer goes on after the failure.
    const std::size_t after = shell.LogSize();
    EXPECT_TRUE(shell.WaitForLog("tick ", std::chrono::seconds(10), after)) << shell.Log();
    EXPECT_TRUE(shelltest::Near(shell.Shot().At(shelltest::kPageX, shelltest::kPageY), {255, 0, 0}));
    EXPECT_TRUE(shell.Running());
}

TEST_F(FailedProgramStartTest, AProgramThatIsThereSendsThePageAway)
{
    std::ofstream(shell.DevicePath("Windows/programs.txt")) << "ctlpnl.exe\t/bin/true\n";
    PressClock();
    EXPECT_TRUE(shell.WaitForLog("clock opened: true, nil")) << shell.Log();
    EXPECT_EQ(shell.CountInLog("away to 1"), 1u) << shell.Log();
    EXPECT_EQ(shell.CountInLog("Could not open"), 0u) << shell.Log();
}

} // namespace
