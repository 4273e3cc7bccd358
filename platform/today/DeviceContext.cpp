/*
 * Paints fills, text and keyed pixel copies onto a 16-bit target, holding the text colour and
 * background mode between calls. Fills and copies need a target and text needs a font; without
 * them the calls do nothing and return 0 or false where they return a value.
 */
#include "platform/today/DeviceContext.h"

#include "platform/gdi/TextDraw.h"
#include "platform/today/Screen.h"

#include <algorithm>
#include <utility>

namespace platform::today {

using platform::gdi::COLORREF;
using platform::gdi::Dib;
using platform::gdi::Rect;

// The target is a plain pointer that must outlive the context; the font is kept alive by shared
// ownership.
DeviceContext::DeviceContext(Dib *target, std::shared_ptr<platform::gdi::Font> font, int verticalResolution)
    : m_target(target), m_font(std::move(font)), m_verticalResolution(verticalResolution)
{
}

void DeviceContext::FillRect(const Rect &rect, COLORREF color)
{
    if (m_target)
        m_target->Fill(rect, color);
}

COLORREF DeviceContext::SetTextColor(COLORREF color)
{
    // Returns the previous colour, so a caller can restore it afterwards.
    return std::exchange(m_textColor, color);
}

int DeviceContext::SetBkMode(int mode)
{
    return std::exchange(m_bkMode, mode);
}

int DeviceContext::DrawText(std::u16string_view text, Rect &rect, uint32_t format)
{
    if (!m_font)
        return 0;
    return platform::gdi::DrawText(m_target, m_font.get(), text, rect, format, m_textColor);
}

bool DeviceContext::TransparentBlit(int x, int y, int width, int height, const Dib &source, int sourceX,
                                    int sourceY, COLORREF transparent)
{
    if (!m_target || width <= 0 || height <= 0)
        return false;
    // Clip the source rectangle to the source, then the destination to the target.
    if (sourceX < 0) {
        // sourceX is negative here, so this moves x right: sourceX -2, x 5 and width 10 become 0,
        // 7 and 8.
        x -= sourceX;
        width += sourceX;
        sourceX = 0;
    }
    if (sourceY < 0) {
        y -= sourceY;
        height += sourceY;
        sourceY = 0;
    }
    // May go negative when the source position lies beyond the edge; the check after all clipping
    // catches that.
    width = std::min(width, source.Width() - sourceX);
    height = std::min(height, source.Height() - sourceY);
    if (x < 0) {
        // Skips the source columns that fall left of the target: x -3, sourceX 0 and width 10
        // become 0, 3 and 7.
        sourceX -= x;
        width += x;
        x = 0;
    }
    if (y < 0) {
        sourceY -= y;
        height += y;
        y = 0;
    }
    width = std::min(width, m_target->Width() - x);
    height = std::min(height, m_target->Height() - y);
    if (width <= 0 || height <= 0)
        return false;
    // Compared in the pixels' own format, so different colours that share one 5-6-5 value are all
    // left out.
    const uint16_t key = Dib::To565(transparent);
    for (int row = 0; row < height; ++row) {
        // The stride counts pixels, not bytes, as it is added to a uint16_t pointer.
        const uint16_t *from = source.Pixels() + size_t(sourceY + row) * size_t(source.Stride()) + size_t(sourceX);
        uint16_t *to = m_target->Pixels() + size_t(y + row) * size_t(m_target->Stride()) + size_t(x);
        for (int column = 0; column < width; ++column) {
            if (from[column] != key)
                to[column] = from[column];
        }
    }
    return true;
}

int DeviceContext::TextHeight() const
{
    return m_font ? m_font->LineHeight() : 0;
}

int DeviceContext::Escape(uint32_t code)
{
    Screen::RecordEscape(code);
    return kEscapeNotSupported;
}

} // namespace platform::today
