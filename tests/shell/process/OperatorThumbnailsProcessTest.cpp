// Operator services' thumbnails as a person sees them: each category's row shows
// its current thumbnail's picture beside its title, and "Next thumbnails" shows
// the next picture, not a new title alone.
#include "tests/shell/process/CheckedShell.h"

#include <gtest/gtest.h>

// Named apart: the process tests share unity batches.
namespace operator_thumbnails_process_test {

using shelltest::CheckedShell;
using shelltest::kPageTop;
using shelltest::Near;
using shelltest::Rgb;

// Page pixels (tools/make-content draws them): the first row's picture, a spot
// above its light band, and the Next thumbnails button.
constexpr int kOperatorEntryX = 390 + 38, kOperatorEntryY = 106 + 20;
constexpr int kPictureX = 20 + 384 + 24, kPictureY = 104 + 34 + 10;
constexpr int kNextX = 20 + 110, kNextY = 342 + 20;
// The ring tones' first and second thumbnails.
constexpr Rgb kMorningBells{204, 68, 51}, kHarbourHorn{51, 153, 204};

// Whether the first row's picture shows that colour (a texture keeps fewer bits a
// channel than the picture had).
bool Shows(CheckedShell &shell, Rgb colour)
{
    return shell.WaitForShot([&](const shelltest::Picture &picture) {
        return Near(picture.At(kPictureX, kPageTop + kPictureY), colour, 16);
    });
}

TEST(OperatorThumbnailsProcessTest, ARowShowsItsThumbnailAndNextShowsTheNextOne)
{
    CheckedShell shell;
    ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
    shell.PrepareDevice();
    ASSERT_EQ(shell.RunDevice({"ambrel", "libraries", OPERATOR_LIBRARY_FOLDER}), 0) << shell.InstanceLog();
    ASSERT_TRUE(shell.StartAtHome());
    ASSERT_TRUE(shell.TapTo(kOperatorEntryX, kOperatorEntryY, "Trelin://operator.page"));
    ASSERT_TRUE(shell.Logs("operator: row Ring tones Morning Bells", 0));
    EXPECT_TRUE(Shows(shell, kMorningBells)) << "no thumbnail shown";

    const std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kNextX, kNextY), 0);
    ASSERT_TRUE(shell.Logs("operator: row Ring tones Harbour Horn", from));
    EXPECT_TRUE(Shows(shell, kHarbourHorn)) << "the next thumbnail is not shown";
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

} // namespace operator_thumbnails_process_test
