// The bundled lists scroll as a user drives them through the X server: a drag
// moves the calls list and the favourites grid, a pull past the start springs
// back, the wheel and the page keys move them, the arrows mark a row. A list
// reuses the rows scrolled out of its view for those coming in: a row that comes
// back shows its own entry and a tap on it opens that entry alone.
#include "tests/shell/process/HexText.h"
#include "tests/shell/process/ShellAtHomeTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using shelltest::Area;
using shelltest::ShellAtHomeTest;

struct ListCase {
    const char *page;
    const char *url;
    Area list;
    const char *ready; // what the page traces once its list is filled
};

class ListPageScrollTest : public ShellAtHomeTest, public ::testing::WithParamInterface<ListCase> {
protected:
    // Favourites enough for five rows of tiles.
    ListPageScrollTest() : ShellAtHomeTest(7) {}

    std::string X(const Area &area) const { return std::to_string(area.x + area.width / 2); }
    std::string Y(int pageY) const { return std::to_string(pageY + shelltest::kPageTop); }
};

TEST_P(ListPageScrollTest, DragsTheWheelAndKeysMoveTheList)
{
    const ListCase &c = GetParam();
    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.RunInstance({"--switchtopage", c.url}), 0);
    ASSERT_TRUE(shell.Logs(std::string("Navigate in complete: ") + c.url, from));
    ASSERT_TRUE(shell.Logs(c.ready, from));
    const Area &list = c.list;
    const std::vector<int> start = shell.Settled(list);

    // A pull down at the start follows the finger while it holds, and springs back.
    const int middle = list.y + list.height / 2;
    // The finger moves at once, as a pulling finger does: one held still on a
    // row of Calls for 0.6 s is a long press, which asks to delete the row.
    from = shell.LogSize();
    ASSERT_EQ(shell.RunScreen({"pull", X(list), Y(middle), X(list), Y(middle + 96), "8", "16"}), 0);
    EXPECT_FALSE(shell.Moved(list, start).empty()) << "the list follows the finger past its start";
    ASSERT_EQ(shell.RunScreen({"release"}), 0);
    EXPECT_EQ(shell.Log().find("press: long on", from), std::string::npos) << "a pull is no long press";
    EXPECT_TRUE(shell.Shows(list, start)) << "and springs back";

    // Dragged up, it moves.
    ASSERT_EQ(shell.RunScreen({"drag", X(list), Y(middle + 100), X(list), Y(middle - 100), "10", "16"}), 0);
    EXPECT_FALSE(shell.Moved(list, start).empty());

    // The keys: Page Up returns to the start, Page Down moves a page, Page Up back.
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(shell.Key("Prior"), 0);
    EXPECT_TRUE(shell.Shows(list, start)) << "Page Up returns to the start";
    ASSERT_EQ(shell.Key("Next"), 0);
    EXPECT_FALSE(shell.Moved(list, start).empty()) << "Page Down moves a page";
    ASSERT_EQ(shell.Key("Prior"), 0);
    EXPECT_TRUE(shell.Shows(list, start));

    // The wheel: a notch towards the user moves down, away from the user back up.
    ASSERT_EQ(shell.RunScreen({"wheel", X(list), Y(middle), "1"}), 0);
    EXPECT_FALSE(shell.Moved(list, start).empty());
    ASSERT_EQ(shell.RunScreen({"wheel", X(list), Y(middle), "-1"}), 0);
    EXPECT_TRUE(shell.Shows(list, start));

    // The arrows move the focus: Down puts it on the list's first row, whose mark
    // shows inside the list (the keys' walk over every page is its own test).
    ASSERT_EQ(shell.Key("Down"), 0);
    EXPECT_FALSE(shell.Moved(list, start).empty()) << "Down marks a row";
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

INSTANTIATE_TEST_SUITE_P(
    BundledLists, ListPageScrollTest,
    ::testing::Values(ListCase{"calls", "Trelin://calls.page?filter=all", {24, 80, 432, 412}, "calls: history all 30"},
                      ListCase{
                          "favourites", "Trelin://favourites.page", {16, 56, 448, 472}, "favourites: 13 contacts"}),
    [](const ::testing::TestParamInfo<ListCase> &info) { return std::string(info.param.page); });

class ReusedRowTest : public ShellAtHomeTest {
protected:
    static std::size_t Count(const std::string &text, const std::string &part)
    {
        std::size_t count = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
            ++count;
        return count;
    }
};

TEST_F(ReusedRowTest, ARowThatComesBackShowsAndOpensItsOwnEntry)
{
    struct Case {
        std::string url;
        Area list;
        const char *ready;           // what the page traces once its list is filled
        int pages;                   // Page Downs from the first row to the last
        int rowY;                    // a row shown at the end of the list, page pixels
        const char *tapped, *opened; // what a tap on it traces, and the page it opens
    } const cases[] = {
        {"Trelin://calls.page?filter=all",
         {24, 80, 432, 412},
         "calls: history all 30",
         5,
         80 + 412 - 30,
         "calls: open ",
         "contact: Olu <Ade> with "},
        {"Trelin://folder.page?store=" + shelltest::Hex("Mail"),
         {24 + 8, 68, 424, 352},
         "folder: Mail 15 messages",
         3,
         68 + 352 - 30,
         "folder: open ",
         "message: Lunch menu | "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        std::size_t from = shell.LogSize();
        ASSERT_EQ(shell.RunInstance({"--switchtopage", c.url}), 0);
        ASSERT_TRUE(shell.Logs(c.ready, from));
        ASSERT_TRUE(shell.Logs("Navigate in complete: " + c.url.substr(0, c.url.find('?')), from));
        const std::vector<int> top = shell.Settled(c.list);
        ASSERT_FALSE(top.empty());

        // Down to the last row a page at a time and back up: the rows shown
        // again at the top were rows of other entries on the way.
        for (int page = 0; page < c.pages; ++page) {
            ASSERT_EQ(shell.Key("Next"), 0);
            ASSERT_FALSE(shell.Settled(c.list).empty());
        }
        ASSERT_NE(shell.Settled(c.list), top) << "Page Down moves the list";
        for (int page = 0; page < c.pages; ++page)
            ASSERT_EQ(shell.Key("Prior"), 0);
        EXPECT_TRUE(shell.Shows(c.list, top)) << "the rows back at the top show what they showed";

        // Down again: the rows now shown at the end have each shown other
        // entries. A tap on one opens its own entry, and nothing else.
        for (int page = 0; page < c.pages; ++page)
            ASSERT_EQ(shell.Key("Next"), 0);
        ASSERT_FALSE(shell.Settled(c.list).empty());
        from = shell.LogSize();
        ASSERT_EQ(shell.Tap(100, c.rowY), 0);
        ASSERT_TRUE(shell.Logs(c.opened, from));
        const std::string after = shell.Log().substr(from);
        EXPECT_EQ(Count(after, c.tapped), 1U) << after;
    }
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

} // namespace
