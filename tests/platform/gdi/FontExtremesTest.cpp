// Font heights anywhere in the int range make a font of bounded size.
#include "platform/gdi/Font.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using platform::gdi::Font;

// The glyph cache and bitmaps grow with the pixel size, so the size has to stay bounded whatever
// height a caller passes.
TEST(FontExtremesTest, HeightsAtTheEndsOfTheRangeAreClamped)
{
    // INT_MIN has no positive counterpart in an int, so its sign cannot simply be turned; INT_MIN
    // + 1 is the lowest height for which it can.
    for (const int height : {INT_MIN, INT_MIN + 1, -1000000000, -100000, 100000, 1000000000, INT_MAX}) {
        SCOPED_TRACE(height);
        platform::gdi::LogFont description;
        description.height = height;
        const std::shared_ptr<Font> font = Font::Create(description);
        ASSERT_NE(font, nullptr);
        // Only the size drawn at is limited: the description still reports the height that was
        // asked for.
        EXPECT_EQ(font->GetLogFont().height, height);
        EXPECT_GT(font->LineHeight(), Font::kMaxPixelSize / 2);
        EXPECT_LE(font->LineHeight(), 2 * Font::kMaxPixelSize);
        const Font::Glyph &glyph = font->GetGlyph(U'W');
        EXPECT_GT(glyph.advance, 0);
        EXPECT_LE(glyph.width, 2 * Font::kMaxPixelSize);
        EXPECT_LE(glyph.rows, 2 * Font::kMaxPixelSize);
    }
    // The small end: one pixel must still give a line that text can advance by.
    platform::gdi::LogFont tiny;
    tiny.height = -1;
    const std::shared_ptr<Font> font = Font::Create(tiny);
    ASSERT_NE(font, nullptr);
    EXPECT_GE(font->LineHeight(), 1);
}

} // namespace
