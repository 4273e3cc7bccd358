// A page a person returns to keeps its list's place: scrolled down, a tap opens
// another page, and Back shows the list where it was; the same page opened
// afresh starts at its top. Shown on the favourites grid, a page that knows
// nothing of it: the shared list helper does it for every list.
#include "tests/shell/process/ShellAtHomeTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

// Named: the unity build puts several test files into one translation unit.
namespace listplacetest {

using shelltest::Area;
using shelltest::ShellAtHomeTest;

constexpr int kBackX = 60;

// The favourites grid (two lines of tiles and half of a third) and a tile of
// its first visible row, wherever the grid stops at its end.
constexpr Area kGrid{16, 56, 448, 390};
constexpr int kTileX = 16 + 74, kTileY = 56 + 40;

class ListPlaceProcessTest : public ShellAtHomeTest {
protected:
    // Favourites enough for five rows of tiles.
    ListPlaceProcessTest() : ShellAtHomeTest(7) {}
};

TEST_F(ListPlaceProcessTest, BackFindsTheFavouritesWhereTheyWereAndAFreshVisitAtTheTop)
{
    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.RunInstance({"--switchtopage", "Trelin://favourites.page"}), 0);
    ASSERT_TRUE(shell.Logs("favourites: 13 contacts", from));
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://favourites.page", from));
    const std::vector<int> top = shell.Settled(kGrid);
    ASSERT_EQ(shell.Key("Next"), 0);
    const std::vector<int> down = shell.Settled(kGrid);
    ASSERT_NE(down, top) << "the keys move the grid";

    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kTileX, kTileY), 0);
    ASSERT_TRUE(shell.Logs("favourites: open ", from));
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://contact.page", from));
    from = shell.LogSize();
    ASSERT_EQ(shell.Softkey(kBackX), 0);
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://favourites.page", from));
    // The key's glide may still have been creeping its last fraction of a pixel
    // when `down` was taken; Back puts the grid on the whole pixel.
    EXPECT_TRUE(shell.LooksLike(kGrid, down)) << "Back finds the grid where it was";

    // Opened again from outside, not by Back: from the top.
    from = shell.LogSize();
    ASSERT_EQ(shell.RunInstance({"--switchtopage", "Trelin://home.page"}), 0);
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://home.page", from));
    from = shell.LogSize();
    ASSERT_EQ(shell.RunInstance({"--switchtopage", "Trelin://favourites.page"}), 0);
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://favourites.page", from));
    EXPECT_TRUE(shell.Shows(kGrid, top)) << "a fresh visit starts at the top";
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

} // namespace listplacetest
