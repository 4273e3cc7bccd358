// The bundled display page's Clock softkey as a user meets it: without the
// phone's clock program the page stays in front and running and says on the
// page that the clock settings could not be opened; with the program there it
// opens it and steps aside.
#include "tests/shell/process/CheckedShell.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

namespace {

using shelltest::Area;
using shelltest::CheckedShell;

// Where the page says what went wrong.
constexpr Area kStatus{20, 440, 440, 80};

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

    CheckedShell shell;
};

TEST_F(DisplayPageProcessTest, AClockThatCannotOpenIsSaidOnThePageWhichKeepsRunning)
{
    Open();
    const std::vector<int> quiet = shelltest::Pixels(shell.Shot(), kStatus);
    const std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.RunScreen({"key", "F1"}), 0);
    EXPECT_TRUE(shell.WaitForLog("clock: could not open the clock settings: program not found: ctlpnl.exe",
                                 std::chrono::seconds(30), from))
        << shell.Log();
    // The page says so.
    EXPECT_TRUE(shell.Changes(kStatus, quiet, std::chrono::seconds(10)));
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
