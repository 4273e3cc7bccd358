#pragma once
// The page tests' view of a desktop picture: rectangles in page pixels (the page
// starts under the 52-pixel strip at the top), their pixels to compare one picture
// with another, and how many of them have a colour.
#include "tests/shell/process/ShellProcess.h"

#include <utility>
#include <vector>

namespace shelltest {

// Where the page area starts on the desktop.
constexpr int kPageTop = 52;

struct Area {
    int x, y, width, height; // page pixels
};

// The area's pixels row by row, each as 0xRRGGBB.
std::vector<int> Pixels(const Picture &picture, const Area &area);
// The marks of one line of text in the area's pixels (Pixels), left to right: each a
// run of columns with ink (a pixel not of the area's most common colour, its
// paper), as its pixels column by column. Glyphs a column apart are marks apart.
std::vector<std::vector<int>> InkMarks(const std::vector<int> &pixels, const Area &area);
// Where the marks InkMarks finds stand: each one's first and last column, from
// the area's left.
std::vector<std::pair<int, int>> InkSpans(const std::vector<int> &pixels, const Area &area);
// How many of the area's pixels are within the tolerance of the colour.
int CountNear(const Picture &picture, const Area &area, const Rgb &colour, int tolerance);

// The keys' focus mark: bars of this colour, three pixels thick, just outside
// what has the focus.
constexpr Rgb kFocusMark{255, 200, 0};
// The mark frames the area: each of its four bars is the mark's colour along most
// of its length.
bool Framed(const Picture &picture, const Area &area);

} // namespace shelltest
