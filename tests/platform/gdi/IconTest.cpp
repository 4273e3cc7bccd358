// Icons from ICO files and their drawing into 32-bit sections: the size a file
// offers nearest the one asked for, transparency from the mask or the alpha, and
// damaged files refused with a reason.
#include "platform/gdi/DrawIcon.h"
#include "platform/gdi/Icon.h"
#include "tests/support/IcoWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using platform::gdi::BitmapSection;
using platform::gdi::Icon;
using testsupport::MakeIco;
using testsupport::SolidIcoImage;

// The wanted side picks one image of the file; error, when given, receives the reason for a
// refusal.
std::unique_ptr<Icon> Decode(const std::vector<std::uint8_t> &bytes, int wanted, std::string *error = nullptr)
{
    return Icon::FromIcoData(bytes.data(), bytes.size(), wanted, error);
}

TEST(IconTest, TakesTheSizeAskedForElseTheNearestLargerElseTheLargest)
{
    // Each size has a colour of its own, so the colour at the centre tells which image was taken,
    // not merely what size the icon reports.
    const auto file = MakeIco({SolidIcoImage(16, 0xFF0000), SolidIcoImage(32, 0x00FF00), SolidIcoImage(48, 0x0000FF)});
    struct Case {
        int wanted;
        int side;
        std::uint32_t colour;
    } cases[] = {{32, 32, 0x00FF00}, {16, 16, 0xFF0000}, {40, 48, 0x0000FF}, {24, 32, 0x00FF00}, {64, 48, 0x0000FF}};
    // 32 and 16 are matched exactly. 40 goes up to 48, although 32 is just as near, and 24 goes up
    // to 32 rather than down to 16. 64 has nothing larger, so it takes 48, the largest.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.wanted);
        const auto icon = Decode(file, c.wanted);
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->Width(), c.side);
        EXPECT_EQ(icon->Height(), c.side);
        EXPECT_EQ(icon->Colour(c.side / 2, c.side / 2), c.colour);
        EXPECT_FALSE(icon->Transparent(c.side / 2, c.side / 2));
    }
}

TEST(IconTest, TransparencyComesFromTheMaskOrTheAlpha)
{
    // A 24-bit image has no alpha channel, so its transparency can come only from the mask; at 32
    // bits there is an alpha channel. Both must give the same answers.
    for (int bits : {24, 32}) {
        SCOPED_TRACE(bits);
        const auto icon = Decode(MakeIco({SolidIcoImage(32, 0x123456, 4, bits)}), 32);
        ASSERT_TRUE(icon);
        // The transparent frame is 4 pixels wide, so in a 32-pixel image the opaque square runs
        // from 4 to 27 on both axes. A transparent pixel reads as colour 0, whatever the solid
        // colour is.
        EXPECT_TRUE(icon->Transparent(0, 0));
        EXPECT_TRUE(icon->Transparent(31, 3));
        EXPECT_EQ(icon->Colour(0, 0), 0u);
        EXPECT_FALSE(icon->Transparent(4, 4));
        EXPECT_EQ(icon->Colour(4, 4), 0x123456u);
        // Rows are top first: the top-left corner is where the picture's is.
        EXPECT_FALSE(icon->Transparent(27, 27));
        EXPECT_TRUE(icon->Transparent(28, 27));
    }
}

TEST(IconTest, DamagedFilesAreRefusedWithAReason)
{
    const auto good = MakeIco({SolidIcoImage(32, 0x00FF00)});
    // Overwrites bytes in a copy of the good file without changing its length, so each case
    // differs from a valid icon in one field only. The patch must lie within the file.
    auto patched = [&good](std::size_t at, std::vector<std::uint8_t> bytes) {
        auto copy = good;
        std::memcpy(copy.data() + at, bytes.data(), bytes.size());
        return copy;
    };
    // The offsets follow the ICO layout: a 6-byte header, one 16-byte directory entry, then the
    // image at 22. So 6 + 8 is the entry's image size, 6 + 12 its image offset and 22 + 14 the
    // bitmap's bit depth. The size 0xFFFFFFFF is the sharpest case: added to offset 22 in 32 bits
    // it wraps to 21, which would look as if it lay inside the file.
    struct Case {
        const char *what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"cut in the header", std::vector<std::uint8_t>(good.begin(), good.begin() + 5)},
        {"cut in the directory", std::vector<std::uint8_t>(good.begin(), good.begin() + 12)},
        {"cut in the image", std::vector<std::uint8_t>(good.begin(), good.end() - 100)},
        {"a cursor, not an icon", patched(2, {2, 0})},
        {"no images", patched(4, {0, 0})},
        {"image past the end", patched(6 + 12, {0xFF, 0xFF, 0xFF, 0x7F})},
        {"image size past the end", patched(6 + 8, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"entry size differs from the image", patched(6, {200})},
        {"unknown depth", patched(22 + 14, {7, 0})},
        {"not a bitmap header", patched(22, {12, 0, 0, 0})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(Icon::FromIcoData(c.bytes.data(), c.bytes.size(), 32, &error));
        EXPECT_FALSE(error.empty());
    }
    // One byte over the limit is enough to be refused.
    std::vector<std::uint8_t> huge(Icon::kMaxFileBytes + 1, 0);
    EXPECT_FALSE(Icon::FromIcoData(huge.data(), huge.size(), 32));
}

TEST(IconTest, APngImageMustDeclareTheSizeOfItsEntry)
{
    // An 8 x 8 icon whose one image is a PNG.
    std::vector<std::uint8_t> file = {0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x08, 0x08, 0x00, 0x00, 0x01, 0x00, 0x20, 0x00, 0x67, 0x00, 0x00, 0x00, 0x16, 0x00, 0x00, 0x00, 0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x08, 0x08, 0x06, 0x00, 0x00, 0x00, 0xc4, 0x0f, 0xbe, 0x8b, 0x00, 0x00, 0x00, 0x2e, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x60, 0xd0, 0x08, 0xa8, 0x58, 0x70, 0xe2, 0x83, 0x84, 0x43, 0xc6, 0x84, 0x1d, 0x0f, 0x38, 0x0c, 0x22, 0x1a, 0x56, 0x5c, 0xf8, 0xa1, 0xe0, 0x51, 0x30, 0xe3, 0xc0, 0x0b, 0x01, 0x8b, 0x84, 0x8e, 0x0d, 0x37, 0x18, 0x46, 0x86, 0x02, 0x00, 0x6a, 0xb9, 0x7c, 0x01, 0xd8, 0xd0, 0xb4, 0x22, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    // The file offers a single image, so asking for 32 still yields 8.
    const auto icon = Decode(file, 32);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->Width(), 8);
    // The PNG's header claims 65,536 pixels a side: refused before anything is decoded.
    file[22 + 16 + 1] = 1;
    // The image starts at 22, and a PNG's signature, chunk length and chunk type take 16 bytes
    // more, so 22 + 16 is the first byte of the big-endian width. Setting the byte after it adds
    // 65,536, which no longer matches the entry.
    std::string error;
    EXPECT_FALSE(Decode(file, 32, &error));
    EXPECT_EQ(error, "icon image of another size than its entry");
    // A PNG signature cut short is no PNG: the decoder would read it as a bitmap header.
    file[22 + 16 + 1] = 0;
    // The width was put back first, so the signature alone is wrong now and the message must be
    // the other one.
    file[22 + 6] = 0;
    EXPECT_FALSE(Decode(file, 32, &error));
    EXPECT_EQ(error, "icon image of an unknown kind");
}

TEST(IconTest, MaskDrawsWhiteWhereTransparentAndNormalKeepsTheDestinationThere)
{
    // A 16-pixel icon with a 4-pixel transparent frame, drawn at 32 so that stretching is covered
    // too.
    const auto icon = Decode(MakeIco({SolidIcoImage(16, 0x2040F0, 4)}), 16);
    ASSERT_TRUE(icon);
    auto mask = BitmapSection::Create(32, 32);
    ASSERT_TRUE(platform::gdi::DrawIconEx(*mask, 0, 0, icon.get(), 32, 32, platform::gdi::DI_MASK));
    // Stretched twice: the 4-pixel frame becomes 8 pixels.
    EXPECT_EQ(mask->At(7, 7), 0xFFFFFFu);
    // The opaque square covers 8 to 23 after stretching and is black in the mask; 24 is the first
    // column of the frame again.
    EXPECT_EQ(mask->At(8, 8), 0u);
    EXPECT_EQ(mask->At(23, 23), 0u);
    EXPECT_EQ(mask->At(24, 23), 0xFFFFFFu);

    auto colour = BitmapSection::Create(32, 32);
    // The fill is neither black, white nor the icon's colour, so a destination pixel that was kept
    // cannot be mistaken for one that was drawn.
    std::fill_n(colour->Bits(), 32 * 32, 0x00ABCDEFu);
    ASSERT_TRUE(platform::gdi::DrawIconEx(*colour, 0, 0, icon.get(), 32, 32, platform::gdi::DI_NORMAL));
    EXPECT_EQ(colour->At(0, 0), 0x00ABCDEFu);
    EXPECT_EQ(colour->At(16, 16), 0x2040F0u);
    // Bottom-up: the first row in memory is the bottom row.
    EXPECT_EQ(colour->Bits()[0], colour->At(0, 31));

    // A missing icon or a zero width is reported as a failure.
    EXPECT_FALSE(platform::gdi::DrawIconEx(*colour, 0, 0, nullptr, 32, 32, platform::gdi::DI_NORMAL));
    EXPECT_FALSE(platform::gdi::DrawIconEx(*colour, 0, 0, icon.get(), 0, 32, platform::gdi::DI_NORMAL));
    EXPECT_EQ(platform::gdi::GetSystemMetrics(platform::gdi::SM_CXICON), 32);
    EXPECT_EQ(platform::gdi::GetSystemMetrics(platform::gdi::SM_CYICON), 32);
}

} // namespace
