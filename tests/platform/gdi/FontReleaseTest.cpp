// A font hands back its glyphs and FreeType faces when asked, and draws the same
// afterwards: the glyphs are made again, from faces loaded again, as they were.
#include "platform/gdi/Dib.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/TextDraw.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace platform::gdi;

namespace {

// The values of a glyph copied out of its font, so that they can still be compared once
// ReleaseCaches has dropped the glyph. Equality covers the metrics and every coverage byte.
struct RenderedGlyph {
    int advance = 0, width = 0, rows = 0, left = 0, top = 0;
    std::vector<uint8_t> coverage;
    bool operator==(const RenderedGlyph &) const = default;
};

std::vector<RenderedGlyph> RenderedGlyphs(Font &font, std::u32string_view text)
{
    std::vector<RenderedGlyph> shapes;
    for (char32_t c : text) {
        const Font::Glyph &glyph = font.GetGlyph(c);
        shapes.push_back({glyph.advance, glyph.width, glyph.rows, glyph.left, glyph.top, glyph.coverage});
    }
    return shapes;
}

// Draws white text into a new bitmap and reads it back row by row from the top. This takes the
// path through DrawText, which RenderedGlyphs, asking the font directly, does not.
std::vector<uint16_t> DrawnPixels(Font &font, std::u16string_view text)
{
    auto dib = Dib::Create(200, 60);
    Rect box{0, 0, 200, 60};
    DrawText(dib.get(), &font, text, box, DT_WORDBREAK | DT_NOPREFIX, RGB(255, 255, 255));
    std::vector<uint16_t> pixels;
    for (int y = 0; y < dib->Height(); ++y)
        for (int x = 0; x < dib->Width(); ++x)
            pixels.push_back(dib->At(x, y));
    return pixels;
}

// The height is passed negative, which asks for a character height in pixels rather than a cell
// height.
std::shared_ptr<Font> ReleaseTestFont(int pixels, int weight, bool italic, uint8_t quality)
{
    LogFont description;
    description.height = -pixels;
    description.weight = weight;
    description.italic = italic;
    description.quality = quality;
    description.faceName = u"DejaVu Sans";
    return Font::Create(description);
}

TEST(FontRelease, ReleasedFontsDrawTheSameGlyphsAgain)
{
    const struct {
        const char *name;
        int pixels;
        int weight;
        bool italic;
        uint8_t quality;
    } cases[] = {
        {"small regular", 12, FW_NORMAL, false, ANTIALIASED_QUALITY},
        {"large bold italic", 48, FW_BOLD, true, ANTIALIASED_QUALITY},
        {"without smoothing", 20, FW_NORMAL, false, NONANTIALIASED_QUALITY},
    };
    // Latin from the face itself, the CJK characters from a fallback face.
    const std::u32string_view text = U"12:45 Wg\u00e9\u738b\u3055";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<Font> font = ReleaseTestFont(c.pixels, c.weight, c.italic, c.quality);
        ASSERT_TRUE(font);
        // Both records are taken before the first release, since they are what the remade glyphs
        // are measured against.
        const std::vector<RenderedGlyph> before = RenderedGlyphs(*font, text);
        const std::vector<uint16_t> drawnBefore = DrawnPixels(*font, u"12:45 Wg\u00e9 \u738b");
        EXPECT_GT(font->KeptGlyphs(), 0u);
        EXPECT_GT(font->LoadedFaces(), 0u);

        font->ReleaseCaches();
        EXPECT_EQ(font->KeptGlyphs(), 0u);
        EXPECT_EQ(font->LoadedFaces(), 0u);
        // Asked while no face is loaded: the line metrics must still agree with one another.
        EXPECT_EQ(font->LineHeight(), font->Ascent() + font->Descent());

        // Every glyph is missing here, so each has to be made again, and the check after it shows
        // that faces were loaded for that.
        EXPECT_EQ(RenderedGlyphs(*font, text), before);
        EXPECT_GT(font->LoadedFaces(), 0u);
        // Released a second time because the comparison above filled the caches again; without
        // this the drawing below could be served from those glyphs instead of starting from
        // nothing.
        font->ReleaseCaches();
        EXPECT_EQ(DrawnPixels(*font, u"12:45 Wg\u00e9 \u738b"), drawnBefore);
    }
}

// Two threads each draw with one font, and a release on either must reach only its own. The
// promises fix the order: the other thread draws, this one releases and checks, then the other
// releases.
TEST(FontRelease, IdleReleaseLeavesOtherThreadsFonts)
{
    const std::shared_ptr<Font> here = ReleaseTestFont(16, FW_NORMAL, false, ANTIALIASED_QUALITY);
    // Made on this thread but drawn with only on the other, so it is the drawing that decides
    // whose font it is.
    const std::shared_ptr<Font> there = ReleaseTestFont(18, FW_NORMAL, false, ANTIALIASED_QUALITY);
    ASSERT_TRUE(here && there);
    RenderedGlyphs(*here, U"abc");
    // The other thread draws, waits while this one releases, then releases its own.
    std::promise<void> drawn, released;
    // Written by the other thread and read here only after the join, so it needs no lock.
    std::size_t releasedThere = 0;
    std::thread other([&] {
        RenderedGlyphs(*there, U"abcd");
        drawn.set_value();
        released.get_future().wait();
        releasedThere = Font::ReleaseIdleCaches();
    });
    drawn.get_future().wait();

    // Three distinct letters were drawn here, so at least three glyphs come back; it is a minimum
    // because other fonts of this thread would add to the count. From here to the join the checks
    // are EXPECT, not ASSERT: an early return would destroy a running std::thread, which ends the
    // process.
    EXPECT_GE(Font::ReleaseIdleCaches(), 3u);
    EXPECT_EQ(here->KeptGlyphs(), 0u);
    EXPECT_EQ(here->LoadedFaces(), 0u);
    // Reading the other thread's font is no race at this point, because that thread is blocked
    // until released is set. Its four letters must all still be there.
    EXPECT_EQ(there->KeptGlyphs(), 4u) << "another thread's font is that thread's to release";
    EXPECT_GT(there->LoadedFaces(), 0u);

    released.set_value();
    other.join();
    EXPECT_GE(releasedThere, 4u);
    EXPECT_EQ(there->KeptGlyphs(), 0u);
    EXPECT_EQ(there->LoadedFaces(), 0u);
}

} // namespace
