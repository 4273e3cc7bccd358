// The bundled calls page as a user sees it: a call made on the phone shows at
// once, whichever way it went; a caller who is not a contact is offered a call
// back, which calls; the filter chosen on the page is still chosen after Back.
#include "tests/shell/process/CheckedShell.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using shelltest::CheckedShell;

constexpr int kTop = 52;
constexpr int kLeftSoftkeyX = 60;
constexpr int kSoftkeyY = 614;
// The first row of the list and its Call back button, page pixels.
constexpr int kFirstRowY = 80 + 30;
constexpr int kCallBackX = 24 + 186 + 45;

class CallsPageProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
        shell.PrepareDevice();
        ASSERT_TRUE(shell.StartAtHome());
        const std::size_t from = shell.LogSize();
        ASSERT_EQ(Tap(353, 374), 0); // the Calls tile
        ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://calls.page?filter=all", from));
        ASSERT_TRUE(shell.Logs("calls: history all 30, latest +351912345678 (contact)", from));
    }

    int Tap(int x, int y) { return shell.RunScreen({"click", std::to_string(x), std::to_string(y + kTop)}); }

    CheckedShell shell;
};

TEST_F(CallsPageProcessTest, ACallShowsAtOnceWhicheverWayItWent)
{
    struct Case {
        const char *direction;
        const char *number;
        const char *row;
    } const cases[] = {
        {"incoming", "+33 6 55 50 01 01", "calls: row incoming +33 6 55 50 01 01 | Not in contacts | "},
        {"outgoing", "+33 6 55 50 01 02", "calls: row outgoing +33 6 55 50 01 02 | Not in contacts | "},
        {"missed", "+33 6 55 50 01 03", "calls: row missed +33 6 55 50 01 03 | Not in contacts | "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.direction);
        const std::size_t from = shell.LogSize();
        ASSERT_EQ(shell.RunDevice({"call", c.direction, c.number, "", "42"}), 0);
        EXPECT_TRUE(shell.Logs(std::string("calls: history all 30, latest ") + c.number + ",", from));
        EXPECT_TRUE(shell.Logs(c.row, from));
    }
}

TEST_F(CallsPageProcessTest, ACallerWhoIsNotAContactIsOfferedACallBack)
{
    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.RunDevice({"call", "missed", "+31 6 5550 0199"}), 0);
    ASSERT_TRUE(shell.Logs("calls: row missed +31 6 5550 0199 | Not in contacts | ", from));
    from = shell.LogSize();
    ASSERT_EQ(Tap(kCallBackX, kFirstRowY), 0);
    EXPECT_TRUE(shell.Logs("calls: call back +31 6 5550 0199", from));
    // The call joined the history, and shows at once.
    EXPECT_TRUE(shell.Logs("calls: history all 30, latest +31 6 5550 0199,", from));
    EXPECT_TRUE(shell.Logs("calls: row outgoing +31 6 5550 0199", from));
    ASSERT_EQ(shell.RunDevice({"calls"}), 0);
    std::ifstream output(shell.Base() + "/tools.log");
    const std::string printed((std::istreambuf_iterator<char>(output)), std::istreambuf_iterator<char>());
    EXPECT_NE(printed.find("\toutgoing\t+31 6 5550 0199\t"), std::string::npos) << printed;
}

TEST_F(CallsPageProcessTest, TheChosenFilterIsStillChosenAfterBack)
{
    std::size_t from = shell.LogSize();
    ASSERT_EQ(Tap(24 + 220 + 51, 36), 0); // Incoming
    ASSERT_TRUE(shell.Logs("calls: filter incoming", from));
    ASSERT_TRUE(shell.Logs("calls: history incoming ", from));
    from = shell.LogSize();
    ASSERT_EQ(Tap(100, kFirstRowY), 0); // Ana's latest answered call
    ASSERT_TRUE(shell.Logs("calls: open Ana Moreira", from));
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://contact.page?id=", from));
    from = shell.LogSize();
    ASSERT_EQ(shell.RunScreen({"click", std::to_string(kLeftSoftkeyX), std::to_string(kSoftkeyY)}), 0);
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://calls.page?filter=incoming", from));
    EXPECT_TRUE(shell.Logs("calls: history incoming ", from));
}

} // namespace
