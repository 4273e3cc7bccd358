/*
 * Cuts a rectangle of a desktop picture into values that tests can compare or count. Pixels copies
 * the area into a row-by-row list, and InkMarks and InkSpans take that list with the same Area, of
 * which they use only the size, and split it at columns that are all paper. CountNear reads the
 * picture directly, and Framed judges four bars by its counts.
 */
#include "tests/shell/process/ScreenPixels.h"

#include <algorithm>
#include <map>

namespace shelltest {

std::vector<int> Pixels(const Picture &picture, const Area &area)
{
    std::vector<int> values;
    values.reserve(static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height));
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x) {
            const Rgb rgb = picture.At(x, y + kPageTop);
            values.push_back(rgb.r << 16 | rgb.g << 8 | rgb.b);
        }
    return values;
}

namespace {

// The area's most common colour.
int Paper(const std::vector<int> &pixels)
{
    std::map<int, int> counts;
    for (int pixel : pixels)
        ++counts[pixel];
    // On a tie the lowest colour value wins, as the map is ordered and max_element keeps the first
    // maximum. The pixels must not be empty, which both callers check first.
    return std::max_element(counts.begin(), counts.end(),
                            [](const auto &a, const auto &b) { return a.second < b.second; })
        ->first;
}

} // namespace

std::vector<std::vector<int>> InkMarks(const std::vector<int> &pixels, const Area &area)
{
    std::vector<std::vector<int>> marks;
    if (pixels.empty() || pixels.size() != std::size_t(area.width) * std::size_t(area.height))
        return marks;
    const int paper = Paper(pixels);
    std::vector<int> mark;
    // Runs one column past the area: that column has no pixels and so no ink, which closes a mark
    // touching the right edge.
    for (int x = 0; x <= area.width; ++x) {
        bool ink = false;
        std::vector<int> column;
        for (int y = 0; x < area.width && y < area.height; ++y) {
            const int pixel = pixels[std::size_t(y) * std::size_t(area.width) + std::size_t(x)];
            column.push_back(pixel);
            ink = ink || pixel != paper;
        }
        if (ink) {
            // Whole columns are kept, paper included, so a glyph's height on the line counts when
            // marks are compared.
            mark.insert(mark.end(), column.begin(), column.end());
        } else if (!mark.empty()) {
            marks.push_back(std::move(mark));
            mark.clear();
        }
    }
    return marks;
}

std::vector<std::pair<int, int>> InkSpans(const std::vector<int> &pixels, const Area &area)
{
    std::vector<std::pair<int, int>> spans;
    if (pixels.empty() || pixels.size() != std::size_t(area.width) * std::size_t(area.height))
        return spans;
    const int paper = Paper(pixels);
    bool inMark = false;
    for (int x = 0; x < area.width; ++x) {
        bool ink = false;
        for (int y = 0; y < area.height && !ink; ++y)
            ink = pixels[std::size_t(y) * std::size_t(area.width) + std::size_t(x)] != paper;
        if (ink && !inMark)
            spans.emplace_back(x, x);
        // Ink in columns 2, 3 and 5 gives the spans 2 to 3 and 5 to 5.
        if (ink)
            spans.back().second = x;
        inMark = ink;
    }
    return spans;
}

int CountNear(const Picture &picture, const Area &area, const Rgb &colour, int tolerance)
{
    int count = 0;
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x)
            count += Near(picture.At(x, y + kPageTop), colour, tolerance);
    return count;
}

bool Framed(const Picture &picture, const Area &a)
{
    constexpr int kThick = 3;
    const Area sides[] = {{a.x, a.y - kThick, a.width, kThick},
                          {a.x, a.y + a.height, a.width, kThick},
                          {a.x - kThick, a.y, kThick, a.height},
                          {a.x + a.width, a.y, kThick, a.height}};
    // Each bar needs four fifths of its pixels near the colour: 480 of 600 for one 200 wide.
    for (const Area &side : sides)
        if (CountNear(picture, side, kFocusMark, 30) < side.width * side.height * 8 / 10)
            return false;
    return true;
}

} // namespace shelltest
