// Icons go through the one picture decoder: the first image's size is read from the
// bytes there are and judged before the image library reads a pixel, the pixels
// arrive top row first in the decoder's channel order, and the palette an icon was
// held in is told to the caller as for every other paletted format.
#include "platform/imaging/ImagingFactory.h"
#include "platform/imaging/PictureDecoder.h"
#include "platform/imaging/PixelBuffer.h"
#include "tests/support/IcoWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

namespace imaging = platform::imaging;

// A 16 x 16 picture: red on the left of the top half, green on its right, blue
// below, so that a row or a side out of place shows; with 32 bits, an alpha that
// runs across each row.
std::uint32_t ArgbAt(int x, int y, int bits)
{
    const std::uint32_t alpha = bits == 32 ? std::uint32_t(x * 16 + 8) : 0xFF;
    const std::uint32_t rgb = y < 8 ? (x < 8 ? 0xFF0000u : 0x00FF00u) : 0x0000FFu;
    return alpha << 24 | rgb;
}

std::vector<std::uint8_t> Icon(int bits)
{
    testsupport::IcoImage image;
    image.size = 16;
    image.bits = bits;
    image.argb = [bits](int x, int y) {
        return ArgbAt(x, y, bits);
    };
    return testsupport::MakeIco({image});
}

std::uint32_t FirstImageOffset(const std::vector<std::uint8_t> &icon)
{
    std::uint32_t offset = 0;
    std::memcpy(&offset, icon.data() + 6 + 12, 4);
    return offset;
}

TEST(IcoReaderTest, AnIconDecodesThroughTheOneDecoderTopRowFirst)
{
    for (int bits : {24, 32}) {
        SCOPED_TRACE(bits);
        const std::vector<std::uint8_t> icon = Icon(bits);
        ASSERT_GT(icon.size(), 40u);
        ASSERT_EQ(imaging::PictureDecoder::Sniff(icon.data(), icon.size()), imaging::PictureFormat::Ico);

        imaging::PictureHeader header;
        ASSERT_EQ(imaging::PictureDecoder::ReadHeader(icon.data(), icon.size(), header), imaging::DecodeStatus::Ok);
        EXPECT_EQ(header.format, imaging::PictureFormat::Ico);
        EXPECT_EQ(header.width, 16u);
        EXPECT_EQ(header.height, 16u);
        EXPECT_FALSE(header.paletted);

        imaging::PixelBuffer pixels;
        const imaging::DecodeLimits limits{64, 64 * 64, 0, 0};
        ASSERT_EQ(imaging::PictureDecoder::Decode(icon.data(), icon.size(), limits, pixels, header),
                  imaging::DecodeStatus::Ok);
        ASSERT_EQ(pixels.Width(), 16u);
        ASSERT_EQ(pixels.Height(), 16u);
        int wrong = 0;
        for (std::uint32_t y = 0; y < 16; ++y) {
            for (std::uint32_t x = 0; x < 16; ++x) {
                const std::uint8_t *p = pixels.Row(y) + x * 4;
                const std::uint32_t argb = ArgbAt(int(x), int(y), bits);
                wrong += p[0] != std::uint8_t(argb) || p[1] != std::uint8_t(argb >> 8) ||
                         p[2] != std::uint8_t(argb >> 16) || p[3] != std::uint8_t(argb >> 24);
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(IcoReaderTest, AnIconIsJudgedByItsHeaderBeforeAPixelIsRead)
{
    const std::vector<std::uint8_t> icon = Icon(24);
    ASSERT_GT(icon.size(), 40u);
    const std::uint32_t image = FirstImageOffset(icon);
    const auto withWidth = [&](std::int32_t width) {
        std::vector<std::uint8_t> changed = icon;
        std::memcpy(changed.data() + image + 4, &width, 4);
        return changed;
    };
    const auto withDepth = [&](std::uint16_t bits) {
        std::vector<std::uint8_t> changed = icon;
        std::memcpy(changed.data() + image + 14, &bits, 2);
        return changed;
    };
    const struct {
        const char *name;
        std::vector<std::uint8_t> bytes;
        imaging::DecodeLimits limits;
        imaging::DecodeStatus status;
    } cases[] = {
        {"wider than the caller allows", icon, {8, 64 * 64, 0, 0}, imaging::DecodeStatus::TooLarge},
        {"more pixels than the caller allows", icon, {64, 100, 0, 0}, imaging::DecodeStatus::TooLarge},
        {"rows claimed past the file's end", withWidth(4000), {0, 1u << 30, 0, 0}, imaging::DecodeStatus::Damaged},
        {"a depth icons are not made in", withDepth(12), {64, 64 * 64, 0, 0}, imaging::DecodeStatus::Damaged},
        {"cut inside its first image",
         std::vector<std::uint8_t>(icon.begin(), icon.end() - 1),
         {64, 64 * 64, 0, 0},
         imaging::DecodeStatus::Damaged},
        {"cut inside its directory",
         std::vector<std::uint8_t>(icon.begin(), icon.begin() + 12),
         {64, 64 * 64, 0, 0},
         imaging::DecodeStatus::Damaged},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        imaging::PixelBuffer pixels;
        imaging::PictureHeader header;
        EXPECT_EQ(imaging::PictureDecoder::Decode(c.bytes.data(), c.bytes.size(), c.limits, pixels, header), c.status);
        // Nothing was made room for.
        EXPECT_EQ(pixels.Width(), 0u);
    }
}

// The imaging factory has no icon codec: an icon stays unsupported there.
TEST(IcoReaderTest, TheImagingFactoryStillRefusesIcons)
{
    const std::vector<std::uint8_t> icon = Icon(24);
    const imaging::ImagingFactory factory;
    imaging::ImagePtr image;
    EXPECT_EQ(factory.CreateImageFromBuffer(icon.data(), icon.size(), image), imaging::E_UNSUPPORTED);
    EXPECT_FALSE(image);
}

} // namespace
