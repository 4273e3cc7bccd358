/*
 * Checks which file a font is made from when a family can be found in several places: files added
 * by the process, then the device's own fonts folder, then the host's fonts. The fixture copies
 * one installed face into a temporary folder, so the same family exists under two paths and the
 * path a font reports tells which place served it. Added files are counted in state that outlives
 * a test, as is the device root, so both have to be undone before the next test runs.
 */
#include "platform/fs/DeviceRoot.h"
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
        // mkdtemp replaces the X characters in place, so it needs a writable string, and the
        // folder's real name is known only after the call.
        std::string pattern = (fs::temp_directory_path() / "trelin-gdi-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        folder = pattern;
        ASSERT_TRUE(fs::exists(kMonoFont)) << "fonts-dejavu-core is needed";
        added = (folder / "Private.ttf").string();
        fs::copy_file(kMonoFont, added);
    }
    void TearDown() override
    {
        // Each successful add needs a removal of its own, and a test may end with several
        // outstanding, so this repeats until nothing is left to remove. It comes before the file
        // itself is deleted.
        while (RemoveFontResource(added)) {
        }
        // With an error code remove_all reports a failure instead of throwing out of the teardown.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // The file of the face a 14-pixel DejaVu Sans Mono of that weight is made from.
    static std::string MonoFile(bool bold = false)
    {
        LogFont description;
        description.height = -14;
        description.weight = bold ? FW_BOLD : FW_NORMAL;
        description.faceName = u"DejaVu Sans Mono";
        auto font = Font::Create(description);
        // Without a font the answer is an empty path, so the caller's comparison fails rather than
        // the test crashing.
        return font ? font->GetFilePath() : std::string();
    }

    fs::path folder;
    // The private copy's path; each test adds it itself, so a test starts with it not yet in use.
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
    // The name is in another case than the family's own: lookup ignores case.
    ASSERT_TRUE(FindPrivateFace(u"dejavu sans MONO", false, false, face));
    EXPECT_EQ(face.file, added);

    EXPECT_TRUE(RemoveFontResource(added));
    // Two adds and one removal leave a count of one, so the face must still be found; only the
    // second removal takes it away.
    EXPECT_TRUE(FindPrivateFace(u"DejaVu Sans Mono", false, false, face));
    EXPECT_TRUE(RemoveFontResource(added));
    EXPECT_EQ(FontResourceUseCount(added), 0);
    EXPECT_FALSE(FindPrivateFace(u"DejaVu Sans Mono", false, false, face));
    // A removal with no add left to match returns false, which is what ends the loop in TearDown.
    EXPECT_FALSE(RemoveFontResource(added));
}

TEST_F(PrivateFonts, FilesThatAreNoFontsAreRefused)
{
    const std::string junk = (folder / "junk.ttf").string();
    std::ofstream(junk) << "not a font";
    EXPECT_EQ(AddFontResource(junk), 0);
    EXPECT_EQ(AddFontResource((folder / "missing.ttf").string()), 0);
    // A refused file must leave no count behind.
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
    // The host has this family too, so only the path shows that the added file won.
    EXPECT_EQ(font->GetFilePath(), added);

    // The file has no bold face: the regular one is emboldened.
    description.weight = FW_BOLD;
    auto bold = Font::Create(description);
    ASSERT_TRUE(bold);
    EXPECT_EQ(bold->GetFilePath(), added);
    const Font::Glyph &thin = font->GetGlyph(U'l');
    const Font::Glyph &thick = bold->GetGlyph(U'l');
    // Ink is the sum of all coverage values, which can be compared even when the two glyph boxes
    // differ in size.
    int thinInk = 0, thickInk = 0;
    for (uint8_t c : thin.coverage)
        thinInk += c;
    for (uint8_t c : thick.coverage)
        thickInk += c;
    EXPECT_GT(thickInk, thinInk);
}

// The fonts installed on the device (its \Windows\Fonts folder) come after the
// private ones and before the host's: a family found there never asks the host.
TEST_F(PrivateFonts, TheDevicesInstalledFontsAreFoundByFamilyAndStyle)
{
    const char kBold[] = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf";
    ASSERT_TRUE(fs::exists(kBold)) << "fonts-dejavu-core is needed";
    const fs::path fonts = folder / "device" / "Windows" / "Fonts";
    fs::create_directories(fonts);
    fs::copy_file(kMonoFont, fonts / "Mono.ttf");
    // The extension is in capitals on purpose: it must be recognised in either case.
    fs::copy_file(kBold, fonts / "MonoBold.TTF");
    // Neither a damaged font nor a file of another kind may keep the good ones beside it from
    // being found.
    std::ofstream(fonts / "Broken.ttf") << "not a font";
    std::ofstream(fonts / "readme.txt") << "not a font either";
    platform::fs::SetDeviceRoot((folder / "device").string());

    struct Case {
        bool bold;
        const char *file;
    };
    // Each weight has a real file here, so bold must come from MonoBold.TTF and not from the
    // regular face emboldened. Font::Create has to agree with the direct lookup.
    for (const Case &wanted : {Case{false, "Mono.ttf"}, Case{true, "MonoBold.TTF"}}) {
        PrivateFace face;
        ASSERT_TRUE(FindDeviceFace(u"dejavu sans mono", wanted.bold, false, face));
        EXPECT_EQ(face.file, (fonts / wanted.file).string());
        EXPECT_EQ(face.bold, wanted.bold);
        EXPECT_EQ(MonoFile(wanted.bold), (fonts / wanted.file).string());
    }
    PrivateFace face;
    EXPECT_FALSE(FindDeviceFace(u"No Such Family", false, false, face));

    // An added file of the family still comes first.
    ASSERT_EQ(AddFontResource(added), 1);
    EXPECT_EQ(MonoFile(), added);

    // Another root, another folder: one without fonts has none.
    fs::create_directories(folder / "bare");
    platform::fs::SetDeviceRoot((folder / "bare").string());
    EXPECT_FALSE(FindDeviceFace(u"DejaVu Sans Mono", false, false, face));
    // TearDown does not touch the device root, so it is given up here, before the folder it names
    // is deleted.
    platform::fs::SetDeviceRoot({});
}
