// Every list answers a tap as soon as it looks still after Page Down: the
// shared list helper's springs creep on unseen for a while, and that creep is
// no movement a touch stops. Shown over pages of different kinds of list (the
// calls list has its own case in its page's test).
#include "tests/shell/process/ShellAtHomeTest.h"
#include "tests/shell/process/HexText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

// Named: the unity build puts several test files into one translation unit.
namespace listtaptest {

using shelltest::Area;
using shelltest::ShellAtHomeTest;
using shelltest::Hex;

class ListTapProcessTest : public ShellAtHomeTest {
protected:
    // Favourites enough for five rows of tiles.
    ListTapProcessTest() : ShellAtHomeTest(7) {}
};

TEST_F(ListTapProcessTest, AListAnswersATapOnceItLooksStillAfterPageDown)
{
    struct Case {
        std::string page;  // opened from outside
        std::string ready; // the page's log line once its list is filled
        Area list;
        int tapX, tapY; // a row (or tile) shown after Page Down
        std::string answer;
    } const cases[] = {
        {"Trelin://favourites.page", "favourites: 13 contacts", {16, 56, 448, 472}, 16 + 74, 56 + 78,
         "favourites: open "},
        {"Trelin://folder.page?store=" + Hex("Mail"), "folder: Mail 15 messages", {24 + 8, 68, 424, 352}, 120,
         68 + 30, "Navigate in complete: Trelin://message.page"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.page);
        std::size_t from = shell.LogSize();
        ASSERT_EQ(shell.RunInstance({"--switchtopage", c.page}), 0);
        ASSERT_TRUE(shell.Logs(c.ready, from));
        ASSERT_TRUE(shell.Logs("Navigate in complete: " + c.page.substr(0, c.page.find('?')), from));
        // Where Page Down puts the list once at rest; then back to the top.
        const std::vector<int> top = shell.Settled(c.list);
        ASSERT_FALSE(top.empty());
        ASSERT_EQ(shell.Key("Next"), 0);
        const std::vector<int> moved = shell.Settled(c.list);
        ASSERT_FALSE(moved.empty());
        ASSERT_NE(moved, top) << "Page Down moves the list";
        ASSERT_EQ(shell.Key("Prior"), 0);
        ASSERT_TRUE(shell.Shows(c.list, top));

        // Page Down again, and a tap as soon as the list looks to be there.
        ASSERT_EQ(shell.Key("Next"), 0);
        ASSERT_TRUE(shell.LooksLike(c.list, moved));
        from = shell.LogSize();
        ASSERT_EQ(shell.Tap(c.tapX, c.tapY), 0);
        EXPECT_TRUE(shell.Logs(c.answer, from));
        EXPECT_EQ(shell.Log().find("not tapped", from), std::string::npos) << shell.Log().substr(from);
    }
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

} // namespace listtaptest
