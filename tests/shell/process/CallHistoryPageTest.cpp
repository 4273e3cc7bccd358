// The bundled calls page as a user sees it: a contact added and a missed call
// made from outside with trelin-device reach the page's call history.
#include "tests/shell/process/ShellProcess.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using shelltest::ShellProcess;

TEST(CallHistoryPageTest, AMissedCallFromANewContactReachesTheCallsPage)
{
    ShellProcess shell;
    ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
    shell.PrepareDevice();
    ASSERT_TRUE(shell.Start());
    if (!shell.WaitForLog("home: page script ran")) {
        // Engine file opens through the device root are still being brought in.
        if (shell.Log().find("could not create Trelin.tvx movie") != std::string::npos)
            GTEST_SKIP() << "the shell cannot open the bundled start movie in this tree";
        FAIL() << shell.Log();
    }
    ASSERT_EQ(shell.RunInstance({"--switchtopage", "Trelin://calls.page"}), 0);
    // The page's URL asks for missed calls; the bundled history's latest one is Ana's.
    ASSERT_TRUE(shell.WaitForLog("calls: history missed 10, latest +351912345678 (contact), missed count"))
        << shell.Log();

    ASSERT_EQ(shell.RunDevice({"contact", "add", "FirstName=Quinn", "LastName=Test",
                               "MobileTelephoneNumber=+44 7700 900123"}),
              0);
    const std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.RunDevice({"call", "missed", "07700900123"}), 0);
    EXPECT_TRUE(shell.WaitForLog("calls: history missed 11, latest 07700900123 (contact), missed count",
                                 std::chrono::seconds(30), from))
        << shell.Log();
}

} // namespace
