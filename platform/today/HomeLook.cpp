/*
 * Computes the home screen's background by desktop row and converts 16-bit pixels and colours to
 * the desktop's 32-bit layout.
 */
#include "platform/today/HomeLook.h"

#include <algorithm>

namespace platform::today {

using platform::gdi::COLORREF;

COLORREF HomeLook::Background(int desktopY)
{
    // From a deep blue under the task bar to a lighter one above the menu bar.
    const int t = std::clamp(desktopY, 0, 639);
    // Linear in whole numbers: red runs from 12 at row 0 to 40 at row 639, and row 320 gives 12 +
    // 28 * 320 / 639 = 26.
    auto mix = [t](int top, int bottom) { return uint8_t(top + (bottom - top) * t / 639); };
    return platform::gdi::RGB(mix(12, 40), mix(32, 92), mix(72, 160));
}

void HomeLook::FillBackground(platform::gdi::Dib &target, const platform::gdi::Rect &rect, int desktopTop)
{
    for (int y = rect.top; y < rect.bottom; ++y)
        target.Fill({rect.left, y, rect.right, y + 1}, Background(desktopTop + y));
}

uint32_t HomeLook::ToXrgb(uint16_t p)
{
    // The high bits are repeated in the low ones so that full intensity stays full: red 31 becomes
    // 248 | 7 = 255.
    const uint32_t r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
    return ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
}

uint32_t HomeLook::ToXrgb(COLORREF color)
{
    // COLORREF holds red in its low byte, so red and blue change places.
    return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}

void HomeLook::Copy(const platform::gdi::Dib &surface, uint32_t *pixels, int stride, int x, int y,
                    const platform::gdi::Rect &clip)
{
    // The clip is in desktop coordinates and must lie within the pixels, whose size is not checked
    // here.
    const int top = std::max(y, clip.top), bottom = std::min(y + surface.Height(), clip.bottom);
    const int left = std::max(x, clip.left), right = std::min(x + surface.Width(), clip.right);
    for (int row = top; row < bottom; ++row) {
        const uint16_t *from = surface.Pixels() + size_t(row - y) * size_t(surface.Stride());
        uint32_t *to = pixels + size_t(row) * size_t(stride);
        for (int column = left; column < right; ++column)
            to[column] = ToXrgb(from[column - x]);
    }
}

} // namespace platform::today
