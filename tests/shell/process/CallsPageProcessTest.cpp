// The bundled calls page as a user sees it: a call made on the phone shows at
// once, whichever way it went; a caller who is not a contact is offered a call
// back, which calls; the filter chosen on the page is still chosen after Back;
// a row answers a tap as soon as the list looks still after a key moved it.
#include "tests/shell/process/CheckedShell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using shelltest::CheckedShell;

constexpr int kTop = 52;
constexpr int kLeftSoftkeyX = 60;
constexpr int kSoftkeyY = 614;
// The first row of the list and its Call back button, page pixels.
constexpr int kFirstRowY = 80 + 30;
constexpr int kCallBackX = 24 + 186 + 45;

struct Area {
    int x, y, width, height; // page pixels
};

std::vector<int> Pixels(const shelltest::Picture &picture, const Area &area)
{
    std::vector<int> values;
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x) {
            const shelltest::Rgb rgb = picture.At(x, y + kTop);
            values.push_back(rgb.r << 16 | rgb.g << 8 | rgb.b);
        }
    return values;
}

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

    // The area's pixels once they have stopped changing.
    std::vector<int> Settled(const Area &area)
    {
        std::vector<int> last = Pixels(shell.Shot(), area);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            std::vector<int> now = Pixels(shell.Shot(), area);
            if (now == last)
                return now;
            last = std::move(now);
        }
        return last;
    }
    // Waits until the area's pixels are `target`.
    bool Shows(const Area &area, const std::vector<int> &target)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline)
            if (Pixels(shell.Shot(), area) == target)
                return true;
        return false;
    }

    // Waits until the area looks like `target` to the eye: no pixel off by more
    // than anti-aliasing gives a list a fraction of a pixel from its place.
    bool LooksLike(const Area &area, const std::vector<int> &target)
    {
        const auto near = [](int a, int b) {
            for (int shift = 0; shift <= 16; shift += 8)
                if (std::abs((a >> shift & 0xff) - (b >> shift & 0xff)) > 48)
                    return false;
            return true;
        };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            const std::vector<int> now = Pixels(shell.Shot(), area);
            if (std::equal(now.begin(), now.end(), target.begin(), target.end(), near))
                return true;
        }
        return false;
    }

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

// Scrolled down, a contact opened from the list, Back finds the list where it was
// (with the filter chosen here), as every list a person returns to does.
TEST_F(CallsPageProcessTest, BackFindsTheListWhereItWas)
{
    const Area list{24, 80, 432, 412};
    std::size_t from = shell.LogSize();
    ASSERT_EQ(Tap(24 + 51, 36), 0); // All again: no change, the list stays at its top
    const std::vector<int> top = Settled(list);
    ASSERT_EQ(shell.RunScreen({"key", "Down"}), 0);
    ASSERT_EQ(shell.RunScreen({"key", "Down"}), 0);
    const std::vector<int> down = Settled(list);
    ASSERT_NE(down, top) << "the keys move the list";

    // Two rows down, the third call is at the top: Björn's.
    from = shell.LogSize();
    ASSERT_EQ(Tap(100, kFirstRowY), 0);
    ASSERT_TRUE(shell.Logs("calls: open Björn Åkesson", from));
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://contact.page?id=", from));
    from = shell.LogSize();
    ASSERT_EQ(shell.RunScreen({"click", std::to_string(kLeftSoftkeyX), std::to_string(kSoftkeyY)}), 0);
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://calls.page?filter=all", from));
    EXPECT_TRUE(Shows(list, down)) << "Back finds the list where it was";

    // The same with another filter: Back keeps both the filter and the place.
    from = shell.LogSize();
    ASSERT_EQ(Tap(24 + 330 + 51, 36), 0); // Outgoing
    ASSERT_TRUE(shell.Logs("calls: history outgoing 11", from));
    const std::vector<int> outgoingTop = Settled(list);
    ASSERT_EQ(shell.RunScreen({"key", "Down"}), 0);
    const std::vector<int> outgoingDown = Settled(list);
    ASSERT_NE(outgoingDown, outgoingTop);
    from = shell.LogSize();
    ASSERT_EQ(Tap(100, kFirstRowY), 0); // the second outgoing call: Grace's
    ASSERT_TRUE(shell.Logs("calls: open Grace Hopper-Smith", from));
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://contact.page?id=", from));
    from = shell.LogSize();
    ASSERT_EQ(shell.RunScreen({"click", std::to_string(kLeftSoftkeyX), std::to_string(kSoftkeyY)}), 0);
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://calls.page?filter=outgoing", from));
    EXPECT_TRUE(shell.Logs("calls: history outgoing 11", from));
    EXPECT_TRUE(Shows(list, outgoingDown)) << "Back finds the outgoing calls where they were";
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

// A row scrolled up out of the list's view is hidden under the filter strip but
// still there: a tap on a filter button above the list is the button's alone.
TEST_F(CallsPageProcessTest, ATapAboveTheListIsNeverTheHiddenRowsUnderIt)
{
    const Area list{24, 80, 432, 412};
    ASSERT_EQ(Tap(24 + 51, 36), 0); // All again: no change, the list stays at its top
    const std::vector<int> top = Settled(list);
    // Two rows down: the second row lies hidden from y 16 to 80, under the buttons.
    ASSERT_EQ(shell.RunScreen({"key", "Down"}), 0);
    ASSERT_EQ(shell.RunScreen({"key", "Down"}), 0);
    ASSERT_NE(Settled(list), top);
    const std::size_t from = shell.LogSize();
    ASSERT_EQ(Tap(24 + 330 + 51, 36), 0); // Outgoing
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
        {"Next", "Prior", 2, "Łukasz Wiśniewski"},
        {"Down", "Up", 1, "Björn Åkesson"},
    };
    ASSERT_EQ(Tap(24 + 51, 36), 0); // All again: no change, the list stays at its top
    const std::vector<int> top = Settled(list);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.forth);
        // Where the key puts the list, once it has come to rest; then back to the top.
        ASSERT_EQ(shell.RunScreen({"key", c.forth}), 0);
        const std::vector<int> moved = Settled(list);
        ASSERT_NE(moved, top) << c.forth << " moves the list";
        ASSERT_EQ(shell.RunScreen({"key", c.back}), 0);
        ASSERT_TRUE(Shows(list, top));

        // The key again, and a tap as soon as the list looks to be at that place.
        ASSERT_EQ(shell.RunScreen({"key", c.forth}), 0);
        ASSERT_TRUE(LooksLike(list, moved));
        std::size_t from = shell.LogSize();
        ASSERT_EQ(Tap(100, kFirstRowY + c.row * 64), 0);
        ASSERT_TRUE(shell.Logs(std::string("calls: open ") + c.opened, from));
        ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://contact.page?id=", from));
        EXPECT_EQ(shell.Log().find("not tapped", from), std::string::npos) << shell.Log().substr(from);
        from = shell.LogSize();
        ASSERT_EQ(shell.RunScreen({"click", std::to_string(kLeftSoftkeyX), std::to_string(kSoftkeyY)}), 0);
        ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://calls.page?filter=all", from));
        ASSERT_TRUE(Shows(list, moved)) << "Back finds the list where it was";
        ASSERT_EQ(shell.RunScreen({"key", c.back}), 0);
        ASSERT_TRUE(Shows(list, top));
    }
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

} // namespace
