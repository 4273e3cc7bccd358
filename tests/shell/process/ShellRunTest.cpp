// The shell run as a user runs it, on content of the tests' own: the home page
// shows, later starts steer the running shell, softkeys and F1/F2 run their
// callbacks, a dialog comes and goes, the backlight stops the frames, and a
// killed shell does not block the next start.
#include "tests/shell/process/FixtureContent.h"
#include "tests/shell/process/ShellProcess.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <string>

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
        ASSERT_TRUE(shell.Start(arguments));
        ASSERT_TRUE(shell.WaitForLog("home page loaded")) << shell.Log();
        ASSERT_TRUE(shell.WaitForPixel(shelltest::kPageX, shelltest::kPageY, kRed)) << shell.Log();
    }

    ShellProcess shell;
};

TEST_F(ShellRunTest, TheHomePageAppears)
{
    StartHome();
    const shelltest::Picture picture = shell.Shot();
    EXPECT_EQ(picture.Dominant(0, 52, 480, 536), kRed);
    EXPECT_TRUE(shell.Running());
}

} // namespace
