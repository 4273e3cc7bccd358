#pragma once
// The platform's text drawing: text laid out in a rectangle by the format flags
// (alignment, single line or word break, end or word ellipsis, prefix
// characters, measuring) and drawn in one colour over what is there, blended by
// the glyphs' coverage.
#include "platform/gdi/Dib.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Gdi.h"

#include <cstddef>
#include <string_view>

namespace platform::gdi {

// Returns the height of the text in pixels, 0 when nothing can be laid out (no
// font, or no target without DT_CALCRECT). With DT_CALCRECT nothing is drawn and
// rect is changed to bound the text: its right to the widest line, its bottom to
// the last line. Vertical centring and bottom alignment apply to single lines only.
// Drawing is clipped to rect (unless DT_NOCLIP) and to the target.
int DrawText(Dib *target, Font *font, std::u16string_view text, Rect &rect, uint32_t format, COLORREF color);

// Where DrawText draws the character that has `index` code points before it in
// the text: the left and right of its advance from the rect's left, in visual
// order (a right-to-left letter's place on the screen). False when it is not
// drawn (a line break, cut by an ellipsis, past the end) or there is no font.
bool CharacterPlace(Font *font, std::u16string_view text, const Rect &rect, uint32_t format, size_t index, int &left,
                    int &right);

} // namespace platform::gdi
