/*
 * Converts an icon to an engine image by way of a bitmap file held in memory, so nothing touches
 * the disk. IconToImage runs the path: two drawings of the same size, then ApplyMaskAlpha, which
 * changes the colour section in place, then BuildBitmapFile, whose bytes the image loads. The
 * alpha must be set before the file is built, because the pixels are copied as they are.
 */
#include "services/launcher/IconToImage.h"

#include "platform/gdi/DrawIcon.h"

#include <cstring>

namespace Qxv::Services::Launcher {
namespace {

// Low byte first, as the bitmap format wants: 0x4D42 goes out as 0x42, 0x4D, the letters "BM".
void Put16(std::vector<std::uint8_t> &out, std::uint16_t v)
{
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}

void Put32(std::vector<std::uint8_t> &out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(v >> (8 * i)));
}

} // namespace

// The count comes from the colour section alone, so the mask must have at least as many pixels.
// Any alpha already in the colour is dropped: 0x00123456 becomes 0xFF123456 where the mask is
// black and stays 0x00123456 where it is white.
void ApplyMaskAlpha(const platform::gdi::BitmapSection &mask, platform::gdi::BitmapSection &colour)
{
    const std::size_t count = std::size_t(colour.Width()) * colour.Height();
    const std::uint32_t *maskBits = mask.Bits();
    std::uint32_t *colourBits = colour.Bits();
    for (std::size_t i = 0; i < count; ++i) {
        const bool transparent = (maskBits[i] & 0x00FFFFFFu) != 0;
        colourBits[i] = (colourBits[i] & 0x00FFFFFFu) | (transparent ? 0u : 0xFF000000u);
    }
}

std::vector<std::uint8_t> BuildBitmapFile(const platform::gdi::BitmapSection &pixels)
{
    // The pixels start after the file header, the information header and the three masks, at byte
    // 66; a 32 by 32 icon gives 4096 pixel bytes and a file of 4162.
    constexpr std::uint32_t kOffset = 14 + 40 + 12;
    const std::uint32_t imageSize = 4u * std::uint32_t(pixels.Width()) * std::uint32_t(pixels.Height());
    std::vector<std::uint8_t> file;
    file.reserve(kOffset + imageSize);
    Put16(file, 0x4D42);
    Put32(file, kOffset + imageSize);
    Put16(file, 0);
    Put16(file, 0);
    Put32(file, kOffset);
    Put32(file, 40);
    Put32(file, std::uint32_t(pixels.Width()));
    Put32(file, std::uint32_t(pixels.Height()));
    Put16(file, 1);
    Put16(file, 32);
    Put32(file, 3); // bit fields
    Put32(file, imageSize);
    // Both resolutions and both palette counts stay zero, since 32-bit pixels need no palette.
    for (int i = 0; i < 4; ++i)
        Put32(file, 0);
    Put32(file, platform::gdi::BitmapSection::kRedMask);
    Put32(file, platform::gdi::BitmapSection::kGreenMask);
    Put32(file, platform::gdi::BitmapSection::kBlueMask);
    const std::size_t at = file.size();
    file.resize(at + imageSize);
    std::memcpy(file.data() + at, pixels.Bits(), imageSize);
    return file;
}

ImagePtr IconToImage(const platform::gdi::Icon *icon, int width, int height)
{
    using namespace platform::gdi;
    std::unique_ptr<BitmapSection> mask = BitmapSection::Create(width, height);
    if (!mask)
        return nullptr;
    DrawIconEx(*mask, 0, 0, icon, width, height, DI_MASK);
    std::unique_ptr<BitmapSection> colour = BitmapSection::Create(width, height);
    if (!colour)
        return nullptr;
    DrawIconEx(*colour, 0, 0, icon, width, height, DI_NORMAL);
    ApplyMaskAlpha(*mask, *colour);
    std::vector<std::uint8_t> file = BuildBitmapFile(*colour);
    ImagePtr image(new tavra::Image);
    if (!image->LoadMemory(file.data(), static_cast<unsigned long>(file.size())))
        return nullptr;
    return image;
}

} // namespace Qxv::Services::Launcher
