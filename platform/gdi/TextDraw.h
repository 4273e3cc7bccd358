#pragma once
// The platform's text drawing: text laid out in a rectangle by the format flags
// (alignment, single line or word break, end or word ellipsis, prefix
// characters, measuring) and drawn in one colour over what is there, blended by
// the glyphs' coverage.
#include "platform/gdi/Dib.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Gdi.h"

#include <string_view>

namespace platform::gdi {

// Returns the height of the text in pixels, 0 when nothing can be laid out (no
// font, or no target without DT_CALCRECT). With DT_CALCRECT nothing is drawn and
// rect is changed to bound the text: its right to the widest line, its bottom to
// the last line. Vertical centring and bottom alignment apply to single lines only.
// Drawing is clipped to rect (unless DT_NOCLIP) and to the target.
int DrawText(Dib *target, Font *font, std::u16string_view text, Rect &rect, uint32_t format, COLORREF color);

} // namespace platform::gdi
