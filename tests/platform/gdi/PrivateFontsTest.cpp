#include "platform/gdi/Font.h"
#include "platform/gdi/PrivateFonts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace platform::gdi;
namespace fs = std::filesystem;

namespace {

const char kMonoFont[] = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

class PrivateFonts : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "trelin-gdi-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        folder = pattern;
        ASSERT_TRUE(fs::exists(kMonoFont)) << "fonts-dejavu-core is needed";
        added = (folder / "Private.ttf").string();
        fs::copy_file(kMonoFont, added);
    }
    void TearDown() override
    {
        while (RemoveFontResource(added)) {
        }
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    fs::path folder;
    std::string added;
};

} // namespace

TEST_F(PrivateFonts, AddsCountAndRemovesUncount)
{
    EXPECT_EQ(FontResourceUseCount(added), 0);
    EXPECT_EQ(AddFontResource(added), 1);
    EXPECT_EQ(AddFontResource(added), 1);
    EXPECT_EQ(FontResourceUseCount(added), 2);

    PrivateFace face;
    ASSERT_TRUE(FindPrivateFace(u"dejavu sans MONO", false, false, face));
    EXPECT_EQ(face.file, added);

    EXPECT_TRUE(RemoveFontResource(added));
    EXPECT_TRUE(FindPrivateFace(u"DejaVu Sans Mono", false, false, face));
    EXPECT_TRUE(RemoveFontResource(added));
    EXPECT_EQ(FontResourceUseCount(added), 0);
    EXPECT_FALSE(FindPrivateFace(u"DejaVu Sans Mono", false, false, face));
    EXPECT_FALSE(RemoveFontResource(added));
}

TEST_F(PrivateFonts, FilesThatAreNoFontsAreRefused)
{
    const std::string junk = (folder / "junk.ttf").string();
    std::ofstream(junk) << "not a font";
    EXPECT_EQ(AddFontResource(junk), 0);
    EXPECT_EQ(AddFontResource((folder / "missing.ttf").string()), 0);
    EXPECT_EQ(FontResourceUseCount(junk), 0);
}

TEST_F(PrivateFonts, AnAddedFaceIsUsedByNameWithSyntheticStyles)
{
    ASSERT_EQ(AddFontResource(added), 1);
    LogFont description;
    description.height = -14;
    description.faceName = u"DejaVu Sans Mono";
    auto font = Font::Create(description);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->GetFilePath(), added);

    // The file has no bold face: the regular one is emboldened.
    description.weight = FW_BOLD;
    auto bold = Font::Create(description);
    ASSERT_TRUE(bold);
    EXPECT_EQ(bold->GetFilePath(), added);
    const Font::Glyph &thin = font->GetGlyph(U'l');
    const Font::Glyph &thick = bold->GetGlyph(U'l');
    int thinInk = 0, thickInk = 0;
    for (uint8_t c : thin.coverage)
        thinInk += c;
    for (uint8_t c : thick.coverage)
        thickInk += c;
    EXPECT_GT(thickInk, thinInk);
}
