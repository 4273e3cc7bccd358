#pragma once
// How the home screen looks: its background (a vertical wash that items drawing with
// the home screen's watermark share), the text colours it hands to items, and the
// copying of 16-bit item surfaces onto the desktop's 32-bit pixels.
#include "platform/gdi/Dib.h"
#include "platform/gdi/Gdi.h"

#include <cstdint>

namespace platform::today {

class HomeLook {
public:
    static constexpr platform::gdi::COLORREF kTextColor = platform::gdi::RGB(255, 255, 255);
    static constexpr platform::gdi::COLORREF kHighlightedTextColor = platform::gdi::RGB(255, 214, 64);
    static constexpr platform::gdi::COLORREF kSelectionColor = platform::gdi::RGB(72, 128, 208);

    // The background at a desktop row.
    static platform::gdi::COLORREF Background(int desktopY);
    // Fills the target's rectangle with the background, as the target lies at
    // desktopTop on the desktop.
    static void FillBackground(platform::gdi::Dib &target, const platform::gdi::Rect &rect, int desktopTop);

    static uint32_t ToXrgb(uint16_t rgb565);
    static uint32_t ToXrgb(platform::gdi::COLORREF color);
    // Copies the surface to (x, y) of the 32-bit pixels, clipped to clip.
    static void Copy(const platform::gdi::Dib &surface, uint32_t *pixels, int stride, int x, int y,
                     const platform::gdi::Rect &clip);
};

} // namespace platform::today
