// Names in Chinese, Japanese and Korean drawn with a face that has none of their
// characters (DejaVu Sans): each character comes from an installed face that has
// it, found through fontconfig, so it is drawn as itself and not as the face's
// missing-glyph box.
#include "platform/gdi/Dib.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/TextDraw.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace platform::gdi;

namespace {

constexpr int kPixels = 20;

// A glyph as a picture: its box and coverage.
struct Shape {
    int width = 0, rows = 0, left = 0, top = 0;
    std::vector<uint8_t> coverage;
    bool operator==(const Shape &) const = default;
    bool HasInk() const
    {
        for (uint8_t value : coverage)
            if (value > 0)
                return true;
        return false;
    }
};

Shape ShapeOf(const Font::Glyph &glyph) { return {glyph.width, glyph.rows, glyph.left, glyph.top, glyph.coverage}; }

// The face's own missing-glyph picture (glyph 0), rendered as the font renders.
Shape NotdefOf(const std::string &file)
{
    Shape shape;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return shape;
    if (FT_New_Face(library, file.c_str(), 0, &face) == 0 && FT_Set_Pixel_Sizes(face, 0, kPixels) == 0 &&
        FT_Load_Glyph(face, 0, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) == 0 &&
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
        const FT_Bitmap &bitmap = face->glyph->bitmap;
        shape.width = int(bitmap.width);
        shape.rows = int(bitmap.rows);
        shape.left = face->glyph->bitmap_left;
        shape.top = face->glyph->bitmap_top;
        for (int y = 0; y < shape.rows; ++y)
            for (int x = 0; x < shape.width; ++x)
                shape.coverage.push_back(bitmap.buffer[y * bitmap.pitch + x]);
    }
    if (face)
        FT_Done_Face(face);
    FT_Done_FreeType(library);
    return shape;
}

std::shared_ptr<Font> Latin()
{
    LogFont description;
    description.height = -kPixels;
    description.faceName = u"DejaVu Sans";
    return Font::Create(description);
}

TEST(FontFallback, CjkNamesAreDrawnWithGlyphsNotMissingBoxes)
{
    const std::shared_ptr<Font> font = Latin();
    ASSERT_TRUE(font);
    ASSERT_EQ(font->GetFamilyName(), u"DejaVu Sans");
    const Shape notdef = NotdefOf(font->GetFilePath());
    ASSERT_TRUE(notdef.HasInk()) << "the face draws a box for what it lacks";

    const struct {
        const char *language;
        std::u16string name;
    } names[] = {{"Chinese", u"王小明"}, {"Japanese", u"さくら"}, {"Korean", u"김민수"}};
    for (const auto &name : names) {
        std::vector<Shape> shapes;
        for (char16_t character : name.name) {
            const Font::Glyph &glyph = font->GetGlyph(character);
            const Shape shape = ShapeOf(glyph);
            EXPECT_TRUE(shape.HasInk()) << name.language;
            EXPECT_GT(glyph.advance, kPixels / 2) << name.language << ": a full-width character";
            EXPECT_FALSE(shape == notdef) << name.language << ": drawn as the missing-glyph box";
            shapes.push_back(shape);
        }
        EXPECT_FALSE(shapes[0] == shapes[1]) << name.language << ": different characters look different";
    }

    // Latin letters keep the chosen face; the name in a mixed text is drawn in full.
    auto dib = Dib::Create(240, 40);
    ASSERT_TRUE(dib);
    Rect box{0, 0, 240, 40};
    const int height = DrawText(dib.get(), font.get(), u"Wang 王小明", box, DT_SINGLELINE | DT_NOPREFIX, RGB(255, 255, 255));
    EXPECT_EQ(height, font->LineHeight());
    Rect measured{0, 0, 240, 40};
    DrawText(nullptr, font.get(), u"Wang 王小明", measured, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT, 0);
    int lastInk = -1;
    for (int x = 0; x < dib->Width(); ++x)
        for (int y = 0; y < dib->Height(); ++y)
            if (dib->At(x, y) != 0)
                lastInk = x;
    EXPECT_GT(lastInk, measured.right - kPixels) << "the last character is drawn";
}

} // namespace
