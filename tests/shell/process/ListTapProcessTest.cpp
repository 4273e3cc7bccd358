// Every list answers a tap as soon as it looks still after Page Down: the
// shared list helper's springs creep on unseen for a while, and that creep is
// no movement a touch stops. Shown over pages of different kinds of list (the
// calls list has its own case in its page's test).
#include "tests/shell/process/CheckedShell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

// Named: the unity build puts several test files into one translation unit.
namespace listtaptest {

using shelltest::Picture;
using shelltest::CheckedShell;

constexpr int kTop = 52;

struct Area {
    int x, y, width, height; // page pixels
};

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

std::string Hex(const std::string &text)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (const unsigned char c : text) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

class ListTapProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
        shell.PrepareDevice();
        ASSERT_TRUE(shell.Start());
        ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://home.page", 0));
        // Favourites enough for five rows of tiles.
        for (int i = 0; i < 7; ++i)
            ASSERT_EQ(shell.RunDevice({"contact", "add", "FirstName=Fav", "LastName=Number" + std::to_string(i),
                                       "QxvFavorite=1"}),
                      0);
    }


    // Waits until the area's pixels pass `same` against `target` (or, with no
    // target, against the shot before: they have stopped changing).
    template <typename Same>
    std::vector<int> Await(const Area &area, const std::vector<int> *target, Same same)
    {
        std::vector<int> last = Pixels(shell.Shot(), area);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            std::vector<int> now = Pixels(shell.Shot(), area);
            const std::vector<int> &against = target ? *target : last;
            if (std::equal(now.begin(), now.end(), against.begin(), against.end(), same))
                return now;
            last = std::move(now);
        }
        return {};
    }
    std::vector<int> Settled(const Area &area) { return Await(area, nullptr, std::equal_to<int>()); }
    bool Shows(const Area &area, const std::vector<int> &target)
    {
        return !Await(area, &target, std::equal_to<int>()).empty();
    }
    // As Shows, to the eye: no pixel off by more than anti-aliasing gives a
    // list a fraction of a pixel from its place.
    bool LooksLike(const Area &area, const std::vector<int> &target)
    {
        const auto near = [](int a, int b) {
            for (int shift = 0; shift <= 16; shift += 8)
                if (std::abs((a >> shift & 0xff) - (b >> shift & 0xff)) > 48)
                    return false;
            return true;
        };
        return !Await(area, &target, near).empty();
    }

    CheckedShell shell;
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
        const std::vector<int> top = Settled(c.list);
        ASSERT_FALSE(top.empty());
        ASSERT_EQ(shell.RunScreen({"key", "Next"}), 0);
        const std::vector<int> moved = Settled(c.list);
        ASSERT_FALSE(moved.empty());
        ASSERT_NE(moved, top) << "Page Down moves the list";
        ASSERT_EQ(shell.RunScreen({"key", "Prior"}), 0);
        ASSERT_TRUE(Shows(c.list, top));

        // Page Down again, and a tap as soon as the list looks to be there.
        ASSERT_EQ(shell.RunScreen({"key", "Next"}), 0);
        ASSERT_TRUE(LooksLike(c.list, moved));
        from = shell.LogSize();
        ASSERT_EQ(shell.RunScreen({"click", std::to_string(c.tapX), std::to_string(c.tapY + kTop)}), 0);
        EXPECT_TRUE(shell.Logs(c.answer, from));
        EXPECT_EQ(shell.Log().find("not tapped", from), std::string::npos) << shell.Log().substr(from);
    }
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

} // namespace listtaptest
