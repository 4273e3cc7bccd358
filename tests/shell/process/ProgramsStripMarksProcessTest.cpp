// The programs page's strip of pages as a person reads it: each page's card shows
// a mark of its own, so that two cards never read alike (Calls and Contact both
// began with C, Programs, People and Photos with P).
#include "tests/shell/process/CheckedShell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

// Named apart: the process tests share unity batches.
namespace programs_strip_marks_process_test {

using shelltest::CheckedShell;
using shelltest::kPageTop;
using shelltest::Picture;
using shelltest::Rgb;

// Page pixels (tools/make-content draws them).
constexpr int kProgramsButtonX = 14 + 38, kProgramsButtonY = 152 + 20;
constexpr int kStripLeft = 16, kStripTop = 84, kStripTile = 128;
// A tile's preview card starts 4 pixels into it; the strip's edge cuts the fourth
// card 60 pixels in, past its middle, where the mark stands.
constexpr int kCardInset = 4, kCardShown = 60, kCardHeight = 60;

// Where the card of the tile at that place is covered by its mark: more than half
// way from the card's colour to white (so a card's colour does not change the
// shape seen).
std::vector<bool> Mark(const Picture &picture, int place)
{
    std::vector<bool> mark;
    const int left = kStripLeft + kStripTile * place + kCardInset, top = kPageTop + kStripTop + kCardInset;
    const Rgb card = picture.At(left + 1, top + 1);
    // The channel furthest from white tells the coverage best.
    const int ground = std::min({card.r, card.g, card.b});
    for (int y = 0; y < kCardHeight; ++y) {
        for (int x = 0; x < kCardShown; ++x) {
            const Rgb pixel = picture.At(left + x, top + y);
            const int value = ground == card.r ? pixel.r : ground == card.g ? pixel.g : pixel.b;
            mark.push_back(2 * (value - ground) > 255 - ground);
        }
    }
    return mark;
}

// How many places two marks differ in.
int Differences(const std::vector<bool> &a, const std::vector<bool> &b)
{
    int count = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        count += a[i] != b[i];
    return count;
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
    // The same letter on two cards differs by a few pixels of rounding at most.
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b)
            EXPECT_GT(Differences(marks[a], marks[b]), 40)
                << "the cards at places " << a << " and " << b << " read alike";
}

} // namespace programs_strip_marks_process_test
