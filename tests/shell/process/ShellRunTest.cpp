// The shell run as a user runs it, on content of the tests' own: the home page
// shows, later starts steer the running shell, softkeys and F1/F2 run their
// callbacks, a dialog comes and goes, the backlight stops the frames, and a
// killed shell does not block the next start.
#include "tests/shell/process/FixtureContent.h"
#include "tests/shell/process/ShellProcess.h"

#include "platform/fs/DeviceRoot.h"
#include "platform/registry/RegistryApi.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <string>

using shelltest::Near;
using shelltest::Rgb;
using shelltest::ShellProcess;

namespace {

constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kBlue{0, 0, 255};

class ShellRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
        shell.PrepareDevice();
        shelltest::WriteFixtureContent(shell.DevicePath(""));
    }

    // Started, on its home page, with the first frames drawn.
    void StartHome(const std::vector<std::string> &arguments = {})
    {
        const std::size_t from = shell.LogSize();
        ASSERT_TRUE(shell.Start(arguments));
        ASSERT_TRUE(shell.WaitForLog("home page loaded", std::chrono::seconds(30), from)) << shell.Log();
        ASSERT_TRUE(shell.WaitForPixel(shelltest::kPageX, shelltest::kPageY, kRed)) << shell.Log();
    }

    bool PageIs(Rgb colour) { return shell.WaitForPixel(shelltest::kPageX, shelltest::kPageY, colour); }

    ShellProcess shell;
};

TEST_F(ShellRunTest, TheHomePageAppears)
{
    StartHome();
    const shelltest::Picture picture = shell.Shot();
    EXPECT_EQ(picture.Dominant(0, 52, 480, 536), kRed);
    EXPECT_TRUE(shell.Running());
}

TEST_F(ShellRunTest, LaterStartsHandTheirCommandLineToTheRunningShell)
{
    StartHome();
    EXPECT_EQ(shell.RunInstance({"--switchtopage", "Trelin://Second.page"}), 0);
    EXPECT_TRUE(PageIs(kGreen)) << shell.Log();
    EXPECT_TRUE(shell.WaitForLog("second page loaded"));

    EXPECT_EQ(shell.RunInstance({"--back"}), 0);
    EXPECT_TRUE(PageIs(kRed));

    EXPECT_EQ(shell.RunInstance({"--switchtopage", "Trelin://Second.page"}), 0);
    EXPECT_TRUE(PageIs(kGreen));
    EXPECT_EQ(shell.RunInstance({"--home"}), 0);
    EXPECT_TRUE(PageIs(kRed));

    // A command line the parser refuses is not handed over; the shell goes on.
    EXPECT_EQ(shell.RunInstance({"--frobnicate"}), 2);
    EXPECT_TRUE(shell.Running());
    EXPECT_EQ(shell.RunInstance({"--switchtopage", "Trelin://Second.page"}), 0);
    EXPECT_TRUE(PageIs(kGreen));
}

TEST_F(ShellRunTest, SoftkeyTapsAndTheirKeysRunTheCallbacks)
{
    StartHome();
    // The left label of the menu bar strip, below the page area.
    EXPECT_EQ(shell.RunScreen({"click", "60", "614"}), 0);
    ASSERT_TRUE(shell.WaitForLog("left softkey ran")) << shell.Log();
    const std::size_t after = shell.LogSize();
    EXPECT_EQ(shell.RunScreen({"key", "F1"}), 0);
    EXPECT_TRUE(shell.WaitForLog("left softkey ran", std::chrono::seconds(30), after)) << shell.Log();
    EXPECT_EQ(shell.CountInLog("left softkey ran"), 2u);
}

TEST_F(ShellRunTest, ADialogShowsUnderTheModalDockAndIsCancelled)
{
    StartHome();
    EXPECT_EQ(shell.RunScreen({"key", "F2"}), 0);
    ASSERT_TRUE(shell.WaitForLog("dialog asked")) << shell.Log();
    EXPECT_TRUE(shell.WaitForPixel(shelltest::kDialogX, shelltest::kDialogY, kBlue)) << shell.Log();
    EXPECT_TRUE(Near(shell.Shot().At(shelltest::kPageX, shelltest::kPageY), kRed)) << "the page stays beneath";

    EXPECT_EQ(shell.RunScreen({"click", "420", "614"}), 0); // the right softkey cancels it
    ASSERT_TRUE(shell.WaitForLog("dialog cancelled")) << shell.Log();
    EXPECT_TRUE(shell.WaitForPixel(shelltest::kDialogX, shelltest::kDialogY, kRed)) << shell.Log();
}

TEST_F(ShellRunTest, WithTheBacklightOffNothingIsDrawnUntilItIsBack)
{
    StartHome();
    ASSERT_EQ(shell.RunDevice({"backlight", "off"}), 0);

    // The test command line, as a test harness on the device would write it.
    platform::fs::SetDeviceRoot(shell.DevicePath(""));
    ASSERT_EQ(platform::registry::SetString(platform::registry::HKEY_CURRENT_USER, u"Software\\Qxv",
                                            u"TrelinTestCommandLine", u"--switchtopage Trelin://Second.page"),
              platform::registry::ERROR_SUCCESS);
    platform::fs::SetDeviceRoot({});

    ASSERT_TRUE(shell.WaitForLog("Backlight is off -- suspending render loop.")) << shell.Log();
    // The page changed, but no frame has shown it.
    EXPECT_TRUE(Near(shell.Shot().At(shelltest::kPageX, shelltest::kPageY), kRed));

    ASSERT_EQ(shell.RunDevice({"backlight", "on"}), 0);
    ASSERT_TRUE(shell.WaitForLog("Backlight is back on -- resuming render loop.")) << shell.Log();
    EXPECT_TRUE(PageIs(kGreen)) << shell.Log();
}

TEST_F(ShellRunTest, AKilledShellDoesNotStopTheNextStart)
{
    StartHome();
    shell.Kill(SIGKILL);
    EXPECT_EQ(shell.Wait(), 128 + SIGKILL);

    StartHome();
    EXPECT_EQ(shell.RunInstance({"--switchtopage", "Trelin://Second.page"}), 0);
    EXPECT_TRUE(PageIs(kGreen));
}

TEST_F(ShellRunTest, TheCloseOptionEndsTheShell)
{
    StartHome();
    EXPECT_EQ(shell.RunInstance({"--close"}), 0);
    EXPECT_EQ(shell.Wait(), 0);
    // With no shell running, a later start is the first instance again.
    StartHome({"--switchtopage", "Trelin://Home.page"});
}

} // namespace
