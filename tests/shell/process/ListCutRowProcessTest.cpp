// A list whose rows do not all fit shows that it goes on, as a person sees it:
// Music's six artists show four rows and a cut fifth, not five rows ending flush
// with the list's edge; favourites show half of a line of tiles; operator home's bookmarks, three whole rows of nine,
// are marked as going on.
#include "tests/shell/process/CheckedShell.h"

#include <gtest/gtest.h>

#include <chrono>

// Named apart: the process tests share unity batches.
namespace list_cut_row_process_test {

using shelltest::CheckedShell;
using shelltest::kPageTop;
using shelltest::Near;
using shelltest::Rgb;

// Page pixels (tools/make-content draws them).
constexpr int kHomeMusicX = 14 + 38, kHomeMusicY = 60 + 20;
constexpr int kListTop = 280, kRowHeight = 46;
// A spot of a row's bar left of its name, the bar's colour and the page's ground.
constexpr int kRowSpotX = 20 + 4;
constexpr Rgb kRowBar{244, 236, 248}, kGround{52, 22, 60};

TEST(ListCutRowProcessTest, MusicsArtistsShowACutRowWhereTheListGoesOn)
{
    CheckedShell shell;
    ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
    shell.PrepareDevice();
    ASSERT_TRUE(shell.InstallBuiltPrograms());
    ASSERT_TRUE(shell.StartAtHome({}, std::chrono::seconds(40)));
    const std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kHomeMusicX, kHomeMusicY), 0);
    ASSERT_TRUE(shell.Logs("Navigate in complete: Trelin://music.page", from, std::chrono::seconds(40)));
    ASSERT_TRUE(shell.Logs("music: list Artists 6", from, std::chrono::seconds(60)));

    // The fifth row starts where the others do, and the list ends before its bar does.
    const int fifth = kPageTop + kListTop + 4 * kRowHeight;
    EXPECT_TRUE(shell.WaitForShot([&](const shelltest::Picture &picture) {
        return Near(picture.At(kRowSpotX, fifth + 4), kRowBar) && Near(picture.At(kRowSpotX, fifth + 36), kGround);
    })) << "the fifth row is not cut by the list's edge";
}

// Seven favourites: two lines of tiles and the third cut by the list's edge,
// half of it showing, not a sliver.
TEST(ListCutRowProcessTest, FavouritesShowHalfOfTheThirdLineOfTiles)
{
    constexpr int kGridTop = 56, kTileStep = 156, kTileSpotX = 16 + 10;
    constexpr Rgb kTileBack{235, 230, 250}, kPeopleGround{60, 40, 110};
    CheckedShell shell;
    ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
    shell.PrepareDevice();
    ASSERT_TRUE(shell.AddFavourites(1));
    ASSERT_TRUE(shell.StartAtHome());
    ASSERT_TRUE(shell.TapTo(127, 374, "Trelin://people.page"));
    ASSERT_TRUE(shell.TapTo(397, 29, "Trelin://favourites.page")); // the people list's Favourites
    ASSERT_TRUE(shell.Logs("favourites: 7 contacts", 0));
    const int third = kPageTop + kGridTop + 2 * kTileStep;
    EXPECT_TRUE(shell.WaitForShot([&](const shelltest::Picture &picture) {
        return Near(picture.At(kTileSpotX, third + 4), kTileBack) &&
               Near(picture.At(kTileSpotX, third + 60), kTileBack) &&
               Near(picture.At(kTileSpotX, third + 82), kPeopleGround);
    })) << "the third line of tiles is not cut by the list's edge";
}

// Operator home's bookmarks show three whole rows; with nine of them the line
// above the list says there are more.
TEST(ListCutRowProcessTest, OperatorHomesBookmarksSayTheyGoOn)
{
    constexpr int kOperatorEntryX = 390 + 38, kOperatorEntryY = 106 + 20;
    constexpr int kHomeEntryX = 326 + 70, kHomeEntryY = 8 + 20;
    // Right of the title "Web favourites", on the page's ground.
    constexpr shelltest::Area kBesideTitle{220, 350, 240, 24};
    constexpr Rgb kOpHomeGround{236, 240, 248};
    CheckedShell shell;
    ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
    ASSERT_TRUE(shell.StartAtHome());
    ASSERT_TRUE(shell.TapTo(kOperatorEntryX, kOperatorEntryY, "Trelin://operator.page"));
    ASSERT_TRUE(shell.TapTo(kHomeEntryX, kHomeEntryY, "Trelin://operatorhome.page"));
    ASSERT_TRUE(shell.Logs("operatorhome: bookmarks 9", 0));
    const int all = kBesideTitle.width * kBesideTitle.height;
    EXPECT_TRUE(shell.WaitForShot([&](const shelltest::Picture &picture) {
        return shelltest::CountNear(picture, kBesideTitle, kOpHomeGround, 6) < all;
    })) << "nothing says that the bookmarks go on";
}

} // namespace list_cut_row_process_test
