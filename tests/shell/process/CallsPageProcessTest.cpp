// The bundled calls page as a user sees it: a call made on the phone shows at
// once, whichever way it went; a caller who is not a contact is offered a call
// back, on a button that leaves the number whole, and it calls; the filter
// chosen on the page is still chosen after Back; a row answers a tap as soon as
// the list looks still after a key moved it.
#include "tests/shell/process/ShellAtHomeTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using shelltest::Area;
using shelltest::CountNear;
using shelltest::Picture;
using shelltest::Rgb;
using shelltest::ShellAtHomeTest;

constexpr int kLeftSoftkeyX = 60;
// The first row of the list and its Call back button, page pixels.
constexpr int kFirstRowY = 80 + 30;
constexpr int kCallBackX = 24 + 190 + 80;
constexpr int kCallBackY = 80 + 31 + 14;
// The first row's line that names the caller, and the Call back button's colour.
constexpr Area kFirstRowName{24 + 16, 80 + 4, 260, 27};
constexpr Rgb kCallBackGreen{38, 150, 82};

class CallsPageProcessTest : public ShellAtHomeTest {
protected:
    void SetUp() override
    {
        ShellAtHomeTest::SetUp();
        if (HasFatalFailure())
            return;
        const std::size_t from = shell.LogSize();
        ASSERT_TRUE(shell.TapTo(353, 374, "Trelin://calls.page?filter=all")); // the Calls tile
        ASSERT_TRUE(shell.Logs("calls: history all 30, latest +351912345678 (contact)", from));
    }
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
    // The whole history: each call adds to it.
    int calls = 30;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.direction);
        const std::size_t from = shell.LogSize();
        ASSERT_EQ(shell.RunDevice({"call", c.direction, c.number, "", "42"}), 0);
        EXPECT_TRUE(shell.Logs("calls: history all " + std::to_string(++calls) + ", latest " + c.number + ",", from));
        EXPECT_TRUE(shell.Logs(c.row, from));
    }
}

TEST_F(CallsPageProcessTest, ACallerWhoIsNotAContactIsOfferedACallBack)
{
    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.RunDevice({"call", "missed", "+31 6 5550 0199"}), 0);
    ASSERT_TRUE(shell.Logs("calls: row missed +31 6 5550 0199 | Not in contacts | ", from));
    // The offer stands clear of the number, which reads whole above it.
    shell.Settled({24, 80, 432, 60});
    const Picture shot = shell.Shot();
    EXPECT_GT(CountNear(shot, {kCallBackX - 20, kCallBackY - 5, 40, 10}, kCallBackGreen, 30), 0)
        << "no Call back offered";
    EXPECT_EQ(CountNear(shot, kFirstRowName, kCallBackGreen, 30), 0) << "the Call back button covers the number";
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kCallBackX, kCallBackY), 0);
    EXPECT_TRUE(shell.Logs("calls: call back +31 6 5550 0199", from));
    // Once the far end hangs up, the call joined the history, and shows at once.
    ASSERT_EQ(shell.RunDevice({"call", "end"}), 0);
    EXPECT_TRUE(shell.Logs("calls: call ended +31 6 5550 0199", from));
    EXPECT_TRUE(shell.Logs("calls: history all 32, latest +31 6 5550 0199,", from));
    EXPECT_TRUE(shell.Logs("calls: row outgoing +31 6 5550 0199", from));
    ASSERT_EQ(shell.RunDevice({"calls"}), 0);
    std::ifstream output(shell.Base() + "/tools.log");
    const std::string printed((std::istreambuf_iterator<char>(output)), std::istreambuf_iterator<char>());
    EXPECT_NE(printed.find("\toutgoing\t+31 6 5550 0199\t"), std::string::npos) << printed;
}

TEST_F(CallsPageProcessTest, TheChosenFilterIsStillChosenAfterBack)
{
    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.Tap(24 + 220 + 51, 36), 0); // Incoming
    ASSERT_TRUE(shell.Logs("calls: filter incoming", from));
    ASSERT_TRUE(shell.Logs("calls: history incoming ", from));
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(100, kFirstRowY), 0); // Ana's latest answered call
    ASSERT_TRUE(shell.Logs("calls: open Ana Moreira", from));
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://contact.page?id=", from));
    from = shell.LogSize();
    ASSERT_EQ(shell.Softkey(kLeftSoftkeyX), 0);
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://calls.page?filter=incoming", from));
    EXPECT_TRUE(shell.Logs("calls: history incoming ", from));
}

// Scrolled down, a contact opened from the list, Back finds the list where it was
// (with the filter chosen here), as every list a person returns to does.
TEST_F(CallsPageProcessTest, BackFindsTheListWhereItWas)
{
    const Area list{24, 80, 432, 412};
    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.Tap(24 + 51, 36), 0); // All again: no change, the list stays at its top
    const std::vector<int> top = shell.Settled(list);
    // A page down (the arrows move the keys' focus, the slide strip the list).
    ASSERT_EQ(shell.Key("Next"), 0);
    const std::vector<int> down = shell.Settled(list);
    ASSERT_NE(down, top) << "the key moves the list";

    // Six rows down, the ninth call is the third shown: Łukasz's.
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(100, kFirstRowY + 2 * 64), 0);
    ASSERT_TRUE(shell.Logs("calls: open Łukasz Wiśniewski", from));
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://contact.page?id=", from));
    from = shell.LogSize();
    ASSERT_EQ(shell.Softkey(kLeftSoftkeyX), 0);
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://calls.page?filter=all", from));
    EXPECT_TRUE(shell.Shows(list, down)) << "Back finds the list where it was";

    // The same with another filter: Back keeps both the filter and the place.
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(24 + 330 + 51, 36), 0); // Outgoing
    ASSERT_TRUE(shell.Logs("calls: history outgoing 11", from));
    const std::vector<int> outgoingTop = shell.Settled(list);
    ASSERT_EQ(shell.Key("Next"), 0);
    const std::vector<int> outgoingDown = shell.Settled(list);
    ASSERT_NE(outgoingDown, outgoingTop);
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(100, kFirstRowY + 30), 0); // the list at its foot: Ingrid's call at the top
    ASSERT_TRUE(shell.Logs("calls: open Ингрид Петрова", from));
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://contact.page?id=", from));
    from = shell.LogSize();
    ASSERT_EQ(shell.Softkey(kLeftSoftkeyX), 0);
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://calls.page?filter=outgoing", from));
    EXPECT_TRUE(shell.Logs("calls: history outgoing 11", from));
    EXPECT_TRUE(shell.Shows(list, outgoingDown)) << "Back finds the outgoing calls where they were";
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

// A row scrolled up out of the list's view is hidden under the filter strip but
// still there: a tap on a filter button above the list is the button's alone.
TEST_F(CallsPageProcessTest, ATapAboveTheListIsNeverTheHiddenRowsUnderIt)
{
    const Area list{24, 80, 432, 412};
    ASSERT_EQ(shell.Tap(24 + 51, 36), 0); // All again: no change, the list stays at its top
    const std::vector<int> top = shell.Settled(list);
    // A page down (six rows): the sixth row lies hidden from y 16 to 80, under the
    // buttons. (The arrows would move the focus, not the list.)
    ASSERT_EQ(shell.Key("Next"), 0);
    ASSERT_NE(shell.Settled(list), top);
    const std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.Tap(24 + 330 + 51, 36), 0); // Outgoing
    ASSERT_TRUE(shell.Logs("calls: history outgoing 11", from));
    // Nothing else may follow the filter: the hidden row's open came, when it
    // came, within moments of the tap.
    EXPECT_FALSE(shell.WaitForLog("calls: open", std::chrono::seconds(3), from));
    const std::string after = shell.Log().substr(from);
    EXPECT_EQ(after.find("calls: open"), std::string::npos) << after;
    EXPECT_EQ(after.find("Trelin://contact.page"), std::string::npos) << after;
}

// A row answers a tap as soon as the list looks still after a key moved it, by
// a page as well as by a row: the list's spring creeps on unseen for a while.
TEST_F(CallsPageProcessTest, ARowAnswersATapOnceTheListLooksStill)
{
    const Area list{24, 80, 432, 412};
    struct Case {
        const char *forth, *back;
        int row;            // the row tapped, counted from the top of the list moved
        const char *opened; // whose contact that row opens
    } const cases[] = {
        // A page is six rows: Page Down puts the seventh call at the top, Łukasz's the ninth.
        // (The arrows move the keys' focus: the list follows it only past its ends.)
        {"Next", "Prior", 2, "Łukasz Wiśniewski"},
    };
    ASSERT_EQ(shell.Tap(24 + 51, 36), 0); // All again: no change, the list stays at its top
    const std::vector<int> top = shell.Settled(list);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.forth);
        // Where the key puts the list, once it has come to rest; then back to the top.
        ASSERT_EQ(shell.Key(c.forth), 0);
        const std::vector<int> moved = shell.Settled(list);
        ASSERT_NE(moved, top) << c.forth << " moves the list";
        ASSERT_EQ(shell.Key(c.back), 0);
        ASSERT_TRUE(shell.Shows(list, top));

        // The key again, and a tap as soon as the list looks to be at that place.
        ASSERT_EQ(shell.Key(c.forth), 0);
        ASSERT_TRUE(shell.LooksLike(list, moved));
        std::size_t from = shell.LogSize();
        ASSERT_EQ(shell.Tap(100, kFirstRowY + c.row * 64), 0);
        ASSERT_TRUE(shell.Logs(std::string("calls: open ") + c.opened, from));
        ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://contact.page?id=", from));
        EXPECT_EQ(shell.Log().find("not tapped", from), std::string::npos) << shell.Log().substr(from);
        from = shell.LogSize();
        ASSERT_EQ(shell.Softkey(kLeftSoftkeyX), 0);
        ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://calls.page?filter=all", from));
        ASSERT_TRUE(shell.Shows(list, moved)) << "Back finds the list where it was";
        ASSERT_EQ(shell.Key(c.back), 0);
        ASSERT_TRUE(shell.Shows(list, top));
    }
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

} // namespace
