// Icons go through the one picture decoder: the first image's size is read from the
// bytes there are and judged before the image library reads a pixel, the pixels
// arrive top row first in the decoder's channel order, and the palette an icon was
// held in is told to the caller as for every other paletted format.
#include "platform/imaging/ImagingFactory.h"
#include "platform/imaging/PictureDecoder.h"
#include "platform/imaging/PixelBuffer.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

namespace imaging = platform::imaging;

// A 16 x 16 picture (icons are square): red on the left of the top half, green on
// its right, blue below, so that a row or a side out of place shows.
RGBQUAD ColourAt(int x, int y)
{
    if (y < 8)
        return x < 8 ? RGBQUAD{0, 0, 255, 0} : RGBQUAD{0, 255, 0, 0};
    return RGBQUAD{255, 0, 0, 0};
}

std::vector<std::uint8_t> Encode(FIBITMAP *bitmap, FREE_IMAGE_FORMAT format)
{
    FIMEMORY *memory = FreeImage_OpenMemory();
    std::vector<std::uint8_t> bytes;
    if (FreeImage_SaveToMemory(format, bitmap, memory, 0)) {
        BYTE *data = nullptr;
        DWORD size = 0;
        FreeImage_AcquireMemory(memory, &data, &size);
        bytes.assign(data, data + size);
    }
    FreeImage_CloseMemory(memory);
    FreeImage_Unload(bitmap);
    return bytes;
}

// The picture as an icon of the given depth (24, or 8 with a palette).
std::vector<std::uint8_t> Icon(int bits)
{
    FIBITMAP *bitmap = FreeImage_Allocate(16, 16, 24);
    for (int y = 0; y < 16; ++y) {
        BYTE *row = FreeImage_GetScanLine(bitmap, 15 - y);
        for (int x = 0; x < 16; ++x) {
            const RGBQUAD c = ColourAt(x, y);
            row[x * 3 + FI_RGBA_RED] = c.rgbRed;
            row[x * 3 + FI_RGBA_GREEN] = c.rgbGreen;
            row[x * 3 + FI_RGBA_BLUE] = c.rgbBlue;
        }
    }
    if (bits == 8) {
        FIBITMAP *indexed = FreeImage_ColorQuantize(bitmap, FIQ_WUQUANT);
        FreeImage_Unload(bitmap);
        bitmap = indexed;
    }
    return Encode(bitmap, FIF_ICO);
}

std::uint32_t FirstImageOffset(const std::vector<std::uint8_t> &icon)
{
    std::uint32_t offset = 0;
    std::memcpy(&offset, icon.data() + 6 + 12, 4);
    return offset;
}

TEST(IcoReaderTest, AnIconDecodesThroughTheOneDecoderTopRowFirst)
{
    for (int bits : {24, 8}) {
        SCOPED_TRACE(bits);
        const std::vector<std::uint8_t> icon = Icon(bits);
        ASSERT_GT(icon.size(), 40u);
        ASSERT_EQ(imaging::PictureDecoder::Sniff(icon.data(), icon.size()), imaging::PictureFormat::Ico);

        imaging::PictureHeader header;
        ASSERT_EQ(imaging::PictureDecoder::ReadHeader(icon.data(), icon.size(), header), imaging::DecodeStatus::Ok);
        EXPECT_EQ(header.format, imaging::PictureFormat::Ico);
        EXPECT_EQ(header.width, 16u);
        EXPECT_EQ(header.height, 16u);
        EXPECT_EQ(header.paletted, bits == 8);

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
                const RGBQUAD c = ColourAt(int(x), int(y));
                wrong += p[0] != c.rgbBlue || p[1] != c.rgbGreen || p[2] != c.rgbRed || p[3] != 0xFF;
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
