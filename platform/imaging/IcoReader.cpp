/*
 * Checks the first directory entry and its image header against the bytes present, then leaves the
 * pixels to FreeImage. Header fills in the size and format; Decode calls it first, applies the
 * limits, loads the icon, converts it to 32 bits and copies the rows into the target, top row
 * first. The size measured here must match the one the library decoded.
 */
#include "platform/imaging/IcoReader.h"

#include "platform/imaging/FreeImageLibrary.h"

#include <cstring>
#include <limits>
#include <memory>
#include <new>

namespace platform::imaging {
namespace {

unsigned IconU16(const std::uint8_t *p)
{
    return unsigned(p[0]) | unsigned(p[1]) << 8;
}

std::uint32_t IconU32(const std::uint8_t *p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

std::uint32_t IconBe32(const std::uint8_t *p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | std::uint32_t(p[3]);
}

// The first image of the directory, which must lie wholly inside the data: a stored
// PNG's header, or a bitmap's header with room for its palette and both of its masks
// after it.
bool FirstIconImage(const std::uint8_t *data, std::size_t size, PictureHeader &header)
{
    // Six bytes of directory header and one 16-byte entry are the least there can be. Type 1 is an
    // icon; cursors, type 2, are refused.
    if (!data || size < 6 + 16 || IconU16(data) != 0 || IconU16(data + 2) != 1 || IconU16(data + 4) == 0)
        return false;
    // Held in 64 bits so that the sums and products below cannot overflow.
    const std::uint64_t count = IconU16(data + 4);
    const std::uint64_t bytes = IconU32(data + 6 + 8);
    const std::uint64_t offset = IconU32(data + 6 + 12);
    // The image has to start after the whole directory: with 3 entries, at 6 + 48 = 54 or later.
    // Testing the offset against size first keeps size - offset from wrapping.
    if (offset < 6 + 16 * count || offset > size || bytes > size - offset)
        return false;
    const std::uint8_t *image = data + offset;

    static constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // 24 bytes cover the signature, the first chunk's length and name, and the width and height.
    if (bytes >= 24 && std::memcmp(image, kPngSignature, 8) == 0) {
        const std::uint32_t w = IconBe32(image + 16), h = IconBe32(image + 20);
        if (std::memcmp(image + 12, "IHDR", 4) != 0 || w == 0 || h == 0 || w > INT32_MAX || h > INT32_MAX)
            return false;
        header.width = w;
        header.height = h;
        // Byte 25 is the PNG colour type, where 3 means palette; an image too short to hold it
        // counts as not paletted.
        header.paletted = bytes > 25 && image[25] == 3;
        return true;
    }
    if (bytes < 40)
        return false;
    const std::uint64_t headerSize = IconU32(image);
    const std::int32_t w = std::int32_t(IconU32(image + 4));
    const std::int32_t h = std::int32_t(IconU32(image + 8)); // colour and mask rows together
    const unsigned bits = IconU16(image + 14);
    const std::uint64_t colours = IconU32(image + 32);
    // Only the depths icons are made in: for another (12 bits, say) the library's reader
    // copies rows longer than the rows it made room for.
    const bool iconDepth = bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    // The stated height is twice the icon's, 64 for one of 32 rows, so a height of 1 leaves no row
    // at all.
    if (headerSize < 40 || w <= 0 || h <= 0 || h / 2 == 0 || !iconDepth)
        return false;
    // Four bytes a colour. A stated count of 0 means the full palette, 1024 bytes at 8 bits, and a
    // larger count than the depth allows is capped.
    const std::uint64_t palette =
        bits <= 8 ? (colours ? std::min<std::uint64_t>(colours, 1u << bits) : 1u << bits) * 4 : 0;
    const std::uint64_t rows = std::uint64_t(h / 2);
    // Rows are padded to four bytes: 17 pixels at 24 bits take 52 bytes, and their mask row takes
    // 4.
    const std::uint64_t colourRow = (std::uint64_t(w) * bits + 31) / 32 * 4;
    const std::uint64_t maskRow = (std::uint64_t(w) + 31) / 32 * 4;
    if (headerSize + palette + (colourRow + maskRow) * rows > bytes)
        return false;
    header.width = std::uint32_t(w);
    header.height = std::uint32_t(rows);
    header.paletted = bits <= 8;
    return true;
}

struct IconBitmapDeleter {
    void operator()(FIBITMAP *bitmap) const { FreeImage().Unload(bitmap); }
};
using IconBitmapPtr = std::unique_ptr<FIBITMAP, IconBitmapDeleter>;

} // namespace

DecodeStatus IcoReader::Header(const std::uint8_t *data, std::size_t size, PictureHeader &header)
{
    // The size fields are set only when every check has passed, so a failure leaves the caller's
    // header as it was.
    if (!FirstIconImage(data, size, header))
        return DecodeStatus::Damaged;
    header.format = PictureFormat::Ico;
    return DecodeStatus::Ok;
}

DecodeStatus IcoReader::Decode(const std::uint8_t *data, std::size_t size, const DecodeLimits &limits,
                               PixelTarget &target, PictureHeader &header)
{
    const DecodeStatus read = Header(data, size, header);
    if (read != DecodeStatus::Ok)
        return read;
    if (!WithinLimits(header.width, header.height, limits))
        return DecodeStatus::TooLarge;
    // The memory stream takes its size as a DWORD, and the cast below would cut a larger one
    // short.
    if (size > std::numeric_limits<DWORD>::max())
        return DecodeStatus::TooLarge;
    const FreeImageLibrary &library = FreeImage();
    try {
        // The stream only reads the caller's bytes.
        FIMEMORY *memory = library.OpenMemory(const_cast<BYTE *>(data), DWORD(size));
        if (!memory)
            return DecodeStatus::NoMemory;
        IconBitmapPtr icon(library.LoadFromMemory(FIF_ICO, memory, 0));
        // Closed before the result is tested, so that the failure path releases the stream too.
        library.CloseMemory(memory);
        if (!icon)
            return DecodeStatus::Damaged;
        IconBitmapPtr pixels(library.ConvertTo32Bits(icon.get()));
        if (!pixels)
            return DecodeStatus::NoMemory;
        const std::uint32_t width = library.GetWidth(pixels.get()), height = library.GetHeight(pixels.get());
        // The limits were applied to the header's size, so a bitmap of any other size is refused
        // before the target is allocated.
        if (width != header.width || height != header.height)
            return DecodeStatus::Damaged;
        if (!target.Allocate(width, height))
            return DecodeStatus::NoMemory;
        // The library keeps the bottom row first.
        for (std::uint32_t y = 0; y < height; ++y)
            std::memcpy(target.Row(y), library.GetScanLine(pixels.get(), int(height - 1 - y)), std::size_t(width) * 4);
    } catch (const std::bad_alloc &) {
        return DecodeStatus::NoMemory;
    }
    return DecodeStatus::Ok;
}

} // namespace platform::imaging
