/*
 * Turns a BMP held in memory into rows of four-byte pixels in the order blue, green, red, alpha,
 * top row first. ReadLayout checks the headers and gathers sizes, channel masks and the palette's
 * place into a Layout, which both Header and Decode start from. Decode then checks the limits, the
 * pixel format and the extent of the pixel data before it asks the target for memory. Header stops
 * after the layout, so it can answer Ok for a picture that Decode refuses.
 */
#include "platform/imaging/BmpReader.h"

#include <bit>

namespace platform::imaging {
namespace {

std::uint16_t BmpU16(const std::uint8_t *p) { return std::uint16_t(p[0] | p[1] << 8); }
std::uint32_t BmpU32(const std::uint8_t *p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

constexpr std::size_t kFileHeader = 14;
constexpr std::uint32_t kRgb = 0, kBitFields = 3, kAlphaBitFields = 6;

// Filled by ReadLayout and meaningful only when that returns true. The palette points into the
// caller's data, so a Layout must not outlive it.
struct Layout {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool topDown = false;
    unsigned bits = 0;
    std::uint32_t compression = kRgb;
    std::uint32_t pixelsAt = 0;
    // A mask left at 0 means the channel is absent, and Channel::Of then gives its fallback value.
    std::uint32_t masks[4] = {}; // red, green, blue, alpha
    const std::uint8_t *palette = nullptr;
    unsigned paletteEntries = 0;
    unsigned paletteEntrySize = 4;
};

bool ReadLayout(const std::uint8_t *data, std::size_t size, Layout &layout)
{
    // 26 bytes cover the file header and the shortest info header, so the fixed reads below stay
    // inside the data and the subtraction after them cannot wrap.
    if (size < kFileHeader + 12 || data[0] != 'B' || data[1] != 'M')
        return false;
    layout.pixelsAt = BmpU32(data + 10);
    const std::uint32_t infoSize = BmpU32(data + kFileHeader);
    if (infoSize > size - kFileHeader)
        return false;
    const std::uint8_t *info = data + kFileHeader;
    // The short header has unsigned 16-bit sizes and no compression field, and its palette entries
    // take three bytes instead of four.
    if (infoSize == 12) {
        layout.width = BmpU16(info + 4);
        layout.height = BmpU16(info + 6);
        layout.bits = BmpU16(info + 10);
        layout.paletteEntrySize = 3;
    } else if (infoSize >= 40) {
        const auto width = std::int32_t(BmpU32(info + 4));
        const auto height = std::int32_t(BmpU32(info + 8));
        // INT32_MIN is refused because its negation below would overflow. Any other negative
        // height means the top row is stored first: -5 is five rows, top down.
        if (width <= 0 || height == 0 || height == INT32_MIN)
            return false;
        layout.width = std::uint32_t(width);
        layout.topDown = height < 0;
        layout.height = std::uint32_t(height < 0 ? -height : height);
        layout.bits = BmpU16(info + 14);
        layout.compression = BmpU32(info + 16);
        layout.paletteEntries = BmpU32(info + 32);
    } else {
        return false;
    }
    if (layout.width == 0 || layout.height == 0)
        return false;
    std::size_t after = kFileHeader + infoSize;
    if (layout.compression == kBitFields || layout.compression == kAlphaBitFields) {
        const unsigned count = layout.compression == kAlphaBitFields ? 4 : 3;
        // Masks follow a plain header; later headers hold them at the same place.
        const std::size_t masksAt = kFileHeader + 40;
        if (size < masksAt + count * 4)
            return false;
        for (unsigned i = 0; i < count; ++i)
            layout.masks[i] = BmpU32(data + masksAt + i * 4);
        // Only the 40-byte header leaves the masks outside infoSize; longer ones already count
        // them, so the palette start must not move again.
        if (infoSize == 40)
            after += count * 4;
    }
    if (layout.bits <= 8) {
        const unsigned most = 1u << layout.bits;
        // A count of 0 stands for a full palette, 16 entries at 4 bits; a larger count than the
        // depth can index is cut to that.
        if (layout.paletteEntries == 0 || layout.paletteEntries > most)
            layout.paletteEntries = most;
        // A palette cut off by the end of the data is shortened to its whole entries: 100 bytes
        // left at 4 each give 25. Decode paints indices beyond them black.
        const std::size_t room = size > after ? (size - after) / layout.paletteEntrySize : 0;
        if (room < layout.paletteEntries)
            layout.paletteEntries = unsigned(room);
        if (layout.paletteEntries == 0)
            return false;
        layout.palette = data + after;
    }
    return true;
}

// A channel by its mask, widened to 8 bits.
struct Channel {
    std::uint32_t mask = 0;
    unsigned shift = 0;
    std::uint32_t top = 0;
    explicit Channel(std::uint32_t m) : mask(m)
    {
        if (mask) {
            // For the mask 0x07E0 the shift is 5 and top, the channel's largest value, is 63.
            shift = unsigned(std::countr_zero(mask));
            top = mask >> shift;
        }
    }
    std::uint8_t Of(std::uint32_t pixel, std::uint8_t absent) const
    {
        if (!mask)
            return absent;
        // Scales 0..top to 0..255, rounding to nearest: with top 63, 32 becomes (8160 + 31) / 63 =
        // 130. The product is 64-bit because a wide mask would overflow 32 bits.
        return std::uint8_t((std::uint64_t((pixel & mask) >> shift) * 255 + top / 2) / top);
    }
};

} // namespace

DecodeStatus BmpReader::Header(const std::uint8_t *data, std::size_t size, PictureHeader &header)
{
    Layout layout;
    if (!ReadLayout(data, size, layout))
        return DecodeStatus::Damaged;
    header.format = PictureFormat::Bmp;
    header.width = layout.width;
    header.height = layout.height;
    header.paletted = layout.bits <= 8;
    return DecodeStatus::Ok;
}

DecodeStatus BmpReader::Decode(const std::uint8_t *data, std::size_t size, const DecodeLimits &limits,
                               PixelTarget &target, PictureHeader &header)
{
    Layout layout;
    if (!ReadLayout(data, size, layout))
        return DecodeStatus::Damaged;
    header.format = PictureFormat::Bmp;
    header.width = layout.width;
    header.height = layout.height;
    header.paletted = layout.bits <= 8;
    // The header is filled in before this check, so the caller has the dimensions even when the
    // answer is TooLarge.
    if (!WithinLimits(layout.width, layout.height, limits))
        return DecodeStatus::TooLarge;
    const unsigned bits = layout.bits;
    const bool masked = layout.compression == kBitFields || layout.compression == kAlphaBitFields;
    // Depths that ReadLayout lets through, such as 0 or 2, end here. The stride below is therefore
    // never 0 and can be divided by.
    const bool known = (layout.compression == kRgb && (bits == 1 || bits == 4 || bits == 8 || bits == 16 ||
                                                       bits == 24 || bits == 32)) ||
                       (masked && (bits == 16 || bits == 32));
    if (!known)
        return DecodeStatus::Unsupported;
    // Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, giving 16 bytes. Computed
    // in 64 bits, as width times depth can exceed 32.
    const std::uint64_t stride = (std::uint64_t(layout.width) * bits + 31) / 32 * 4;
    // Divides instead of multiplying stride by height, a product that could overflow for huge
    // sizes.
    if (layout.pixelsAt > size || (size - layout.pixelsAt) / stride < layout.height)
        return DecodeStatus::Damaged;
    if (!masked) {
        if (bits == 16) {
            // Without masks in the file, 16-bit pixels are five bits a channel and 32-bit ones a
            // byte each. The alpha mask stays 0, so these pictures come out opaque.
            layout.masks[0] = 0x7C00, layout.masks[1] = 0x03E0, layout.masks[2] = 0x001F;
        } else if (bits == 32) {
            layout.masks[0] = 0xFF0000, layout.masks[1] = 0xFF00, layout.masks[2] = 0xFF;
        }
    }
    const Channel red(layout.masks[0]), green(layout.masks[1]), blue(layout.masks[2]), alpha(layout.masks[3]);
    if (!target.Allocate(layout.width, layout.height))
        return DecodeStatus::NoMemory;
    for (std::uint32_t y = 0; y < layout.height; ++y) {
        // Rows are normally stored bottom up: with height 3, output row 0 comes from stored row 2.
        const std::uint32_t stored = layout.topDown ? y : layout.height - 1 - y;
        const std::uint8_t *in = data + layout.pixelsAt + stride * stored;
        std::uint8_t *out = target.Row(y);
        for (std::uint32_t x = 0; x < layout.width; ++x, out += 4) {
            if (bits <= 8) {
                const std::uint64_t bit = std::uint64_t(x) * bits;
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 starts at bit 12:
                // byte 1, shift 0, the low half. Depths 1, 4 and 8 divide a byte evenly, so no
                // index spans two bytes.
                const unsigned index = (in[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                if (index < layout.paletteEntries) {
                    // Entries are stored blue, green, red, the output's own order; a fourth byte,
                    // where there is one, is ignored.
                    const std::uint8_t *entry = layout.palette + std::size_t(index) * layout.paletteEntrySize;
                    out[0] = entry[0], out[1] = entry[1], out[2] = entry[2];
                } else {
                    out[0] = out[1] = out[2] = 0;
                }
                out[3] = 255;
            } else if (bits == 24) {
                const std::uint8_t *p = in + std::size_t(x) * 3;
                out[0] = p[0], out[1] = p[1], out[2] = p[2], out[3] = 255;
            } else {
                const std::uint32_t pixel = bits == 16 ? BmpU16(in + std::size_t(x) * 2) : BmpU32(in + std::size_t(x) * 4);
                out[0] = blue.Of(pixel, 0);
                out[1] = green.Of(pixel, 0);
                out[2] = red.Of(pixel, 0);
                out[3] = alpha.Of(pixel, 255);
            }
        }
    }
    return DecodeStatus::Ok;
}

} // namespace platform::imaging
