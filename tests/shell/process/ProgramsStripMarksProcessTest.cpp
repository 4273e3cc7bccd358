// The programs page's strip of pages as a person reads it: each page's card shows
// a mark of its own, so that two cards never read alike (Calls and Contact both
// began with C, Programs, People and Photos with P).
#include "tests/shell/process/CheckedShell.h"

#include <gtest/gtest.h>

#include <vector>

// Named apart: the process tests share unity batches.
namespace programs_strip_marks_process_test {

using shelltest::CheckedShell;
using shelltest::kPageTop;
using shelltest::Near;
using shelltest::Picture;
using shelltest::Rgb;

// Page pixels (tools/make-content draws them).
constexpr int kProgramsButtonX = 14 + 38, kProgramsButtonY = 152 + 20;
constexpr int kStripLeft = 16, kStripTop = 84, kStripTile = 128;
// A tile's preview card starts 4 pixels into it; the strip's edge cuts the fourth
// card 60 pixels in, past its middle, where the mark stands.
constexpr int kCardInset = 4, kCardShown = 60, kCardHeight = 60;
constexpr Rgb kMarkWhite{255, 255, 255};

// Where the card of the tile at that place of the strip is white: its mark.
std::vector<bool> Mark(const Picture &picture, int place)
{
    std::vector<bool> mark;
    const int left = kStripLeft + kStripTile * place + kCardInset, top = kPageTop + kStripTop + kCardInset;
    for (int y = 0; y < kCardHeight; ++y)
        for (int x = 0; x < kCardShown; ++x)
            mark.push_back(Near(picture.At(left + x, top + y), kMarkWhite, 40));
    return mark;
}

TEST(ProgramsStripMarksProcessTest, EachPagesCardShowsAMarkOfItsOwn)
{
    CheckedShell shell;
    ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
    ASSERT_TRUE(shell.StartAtHome());
    const std::size_t from = shell.LogSize();
    ASSERT_TRUE(shell.TapTo(kProgramsButtonX, kProgramsButtonY, "Trelin://programs.page"));
    ASSERT_TRUE(shell.Logs(" shell pages", from));
    ASSERT_FALSE(shell.Settled({kStripLeft, kStripTop, 448, 96}).empty());

    // Home, Calls, People and, cut by the edge, Contact: four marks, none alike.
    const Picture picture = shell.Shot();
    std::vector<std::vector<bool>> marks;
    for (int place = 0; place < 4; ++place) {
        marks.push_back(Mark(picture, place));
        int white = 0;
        for (bool on : marks.back())
            white += on;
        EXPECT_GT(white, 20) << "no mark on the card at place " << place;
    }
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b)
            EXPECT_NE(marks[a], marks[b]) << "the cards at places " << a << " and " << b << " read alike";
}

} // namespace programs_strip_marks_process_test
