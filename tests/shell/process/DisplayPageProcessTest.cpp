// The bundled display page's Clock softkey as a user meets it: without the
// phone's clock program the page stays in front and running and says on the
// page that the clock settings could not be opened; with the program there it
// opens it and steps aside.
#include "tests/shell/process/ShellProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

namespace {

using shelltest::Picture;
using shelltest::ShellProcess;

constexpr int kTop = 52;

// Where the page says what went wrong, page pixels.
struct Area {
    int x, y, width, height;
};
constexpr Area kStatus{20, 440, 440, 80};

std::vector<int> Pixels(const Picture &picture, const Area &area)
{
    std::vector<int> values;
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x) {
            const shelltest::Rgb rgb = picture.At(x, y + kTop);
            values.push_back(rgb.r << 16 | rgb.g << 8 | rgb.b);
        }
    return values;
}

class DisplayPageProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
        shell.PrepareDevice();
    }

    // Started on the display page.
    void Open()
    {
        ASSERT_TRUE(shell.Start({"--switchtopage", "Trelin://settings"}));
        ASSERT_TRUE(shell.WaitForLog("Navigate in complete: Trelin://settings")) << shell.Log();
        ASSERT_TRUE(shell.WaitForLog("display: time ")) << shell.Log();
    }

    ShellProcess shell;
};

TEST_F(DisplayPageProcessTest, AClockThatCannotOpenIsSaidOnThePageWhichKeepsRunning)
{
    Open();
    const std::vector<int> quiet = Pixels(shell.Shot(), kStatus);
    const std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.RunScreen({"key", "F1"}), 0);
    EXPECT_TRUE(shell.WaitForLog("clock: could not open the clock settings: program not found: ctlpnl.exe",
                                 std::chrono::seconds(30), from))
        << shell.Log();
    // The page says so.
    bool said = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!said && std::chrono::steady_clock::now() < deadline)
        said = Pixels(shell.Shot(), kStatus) != quiet;
    EXPECT_TRUE(said);
    // It was not sent away and still answers: its Back softkey goes home.
    EXPECT_EQ(shell.CountInLog("clock: away to"), 0u) << shell.Log();
    ASSERT_EQ(shell.RunScreen({"key", "F2"}), 0);
    EXPECT_TRUE(shell.WaitForLog("Navigate in complete: Trelin://home.page", std::chrono::seconds(30), from))
        << shell.Log();
}

TEST_F(DisplayPageProcessTest, AClockThatOpensSendsThePageAside)
{
    std::ofstream(shell.DevicePath("Windows/programs.txt")) << "ctlpnl.exe\t/bin/true\n";
    Open();
    const std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.RunScreen({"key", "F1"}), 0);
    EXPECT_TRUE(shell.WaitForLog("clock: away to 1", std::chrono::seconds(30), from)) << shell.Log();
    EXPECT_EQ(shell.CountInLog("clock: could not open"), 0u) << shell.Log();
}

} // namespace
