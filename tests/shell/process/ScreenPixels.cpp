#include "tests/shell/process/ScreenPixels.h"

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
    for (const Area &side : sides)
        if (CountNear(picture, side, kFocusMark, 30) < side.width * side.height * 8 / 10)
            return false;
    return true;
}

} // namespace shelltest
