#pragma once
// A device context as a home-screen item paints with it: a 16-bit target (an item's
// surface, see ItemPainting.h), a font, a text colour and a background mode, the
// display's vertical resolution and the display driver's escapes. The screen's own
// context (Screen.h) has no target: it answers metrics only.
#include "platform/gdi/Dib.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Gdi.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace platform::today {

inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

// The display driver's answer to an escape it does not support.
inline constexpr int kEscapeNotSupported = 0;

class DeviceContext {
public:
    DeviceContext(platform::gdi::Dib *target, std::shared_ptr<platform::gdi::Font> font, int verticalResolution);

    platform::gdi::Dib *Target() const { return m_target; }

    // Clipped to the target; nothing without one.
    void FillRect(const platform::gdi::Rect &rect, platform::gdi::COLORREF color);
    platform::gdi::COLORREF SetTextColor(platform::gdi::COLORREF color);
    platform::gdi::COLORREF GetTextColor() const { return m_textColor; }
    // Text is drawn over what is there in either mode: items draw transparent text only.
    int SetBkMode(int mode);
    int GetBkMode() const { return m_bkMode; }
    // In the text colour, with the context's font (gdi/TextDraw.h for the flags).
    int DrawText(std::u16string_view text, platform::gdi::Rect &rect, uint32_t format);

    // Copies width x height pixels of the source from (sourceX, sourceY) to (x, y),
    // leaving out the pixels of the transparent colour (as the 16-bit display sees
    // them). Clipped to both; false when nothing could be copied.
    bool TransparentBlit(int x, int y, int width, int height, const platform::gdi::Dib &source, int sourceX,
                         int sourceY, platform::gdi::COLORREF transparent);

    // The font's height in pixels (ascent plus descent); 0 without a font.
    int TextHeight() const;
    int VerticalResolution() const { return m_verticalResolution; }

    // The display driver's escapes; this display supports none of those the home
    // screen sends (100025, the 3D start notice), so each answers kEscapeNotSupported.
    int Escape(uint32_t code);

private:
    platform::gdi::Dib *m_target;
    std::shared_ptr<platform::gdi::Font> m_font;
    int m_verticalResolution;
    platform::gdi::COLORREF m_textColor = 0;
    int m_bkMode = OPAQUE;
};

} // namespace platform::today
