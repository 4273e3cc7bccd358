// A page a person returns to keeps its list's place: scrolled down, a tap opens
// another page, and Back shows the list where it was; the same page opened
// afresh starts at its top. Shown on the favourites grid, a page that knows
// nothing of it: the shared list helper does it for every list.
#include "tests/shell/process/CheckedShell.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

// Named: the unity build puts several test files into one translation unit.
namespace listplacetest {

using shelltest::Picture;
using shelltest::CheckedShell;

constexpr int kTop = 52;
constexpr int kSoftkeyY = 614;
constexpr int kBackX = 60;

struct Area {
    int x, y, width, height; // page pixels
};

// The favourites grid and a tile of its first visible row.
constexpr Area kGrid{16, 56, 448, 472};
constexpr int kTileX = 16 + 74, kTileY = 56 + 78;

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

class ListPlaceProcessTest : public ::testing::Test {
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
    int Click(int x, int pageY) { return shell.RunScreen({"click", std::to_string(x), std::to_string(pageY + kTop)}); }

    CheckedShell shell;
};

TEST_F(ListPlaceProcessTest, BackFindsTheFavouritesWhereTheyWereAndAFreshVisitAtTheTop)
{
    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.RunInstance({"--switchtopage", "Trelin://favourites.page"}), 0);
    ASSERT_TRUE(shell.Logs("favourites: 13 contacts", from));
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://favourites.page", from));
    const std::vector<int> top = Settled(kGrid);
    ASSERT_EQ(shell.RunScreen({"key", "Next"}), 0);
    ASSERT_EQ(shell.RunScreen({"key", "Down"}), 0);
    const std::vector<int> down = Settled(kGrid);
    ASSERT_NE(down, top) << "the keys move the grid";

    from = shell.LogSize();
    ASSERT_EQ(Click(kTileX, kTileY), 0);
    ASSERT_TRUE(shell.Logs("favourites: open ", from));
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://contact.page", from));
    from = shell.LogSize();
    ASSERT_EQ(Click(kBackX, kSoftkeyY - kTop), 0);
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://favourites.page", from));
    EXPECT_TRUE(Shows(kGrid, down)) << "Back finds the grid where it was";

    // Opened again from outside, not by Back: from the top.
    from = shell.LogSize();
    ASSERT_EQ(shell.RunInstance({"--switchtopage", "Trelin://home.page"}), 0);
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://home.page", from));
    from = shell.LogSize();
    ASSERT_EQ(shell.RunInstance({"--switchtopage", "Trelin://favourites.page"}), 0);
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://favourites.page", from));
    EXPECT_TRUE(Shows(kGrid, top)) << "a fresh visit starts at the top";
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

} // namespace listplacetest
