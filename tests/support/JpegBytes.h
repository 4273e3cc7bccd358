#pragma once
// Small JPEGs made with libjpeg for the picture tests, and the edits that make
// them odd or hostile: an EXIF orientation of any integer type, a frame header
// that claims other sides than the data holds.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace testsupport::jpeg {

// A picture of the sides whose top half is red and bottom half blue (so that a
// turn shows), baseline or progressive.
inline std::vector<std::uint8_t> TwoTone(int width, int height, bool progressive = false)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char *out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(std::size_t(width) * 3);
    while (info.next_scanline < info.image_height) {
        const bool top = int(info.next_scanline) < height / 2;
        for (int x = 0; x < width; ++x) {
            row[std::size_t(x) * 3] = top ? 255 : 0;
            row[std::size_t(x) * 3 + 1] = 0;
            row[std::size_t(x) * 3 + 2] = top ? 0 : 255;
        }
        JSAMPROW line = row.data();
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<std::uint8_t> bytes(out, out + size);
    std::free(out);
    return bytes;
}

// The EXIF type ids of the integer types an Orientation can be stored as.
enum class ExifType : std::uint16_t { Byte = 1, Short = 3, Long = 4 };

// An APP1 "Exif" segment inserted right after the start marker, its IFD0 holding
// one entry, Orientation, of the type and byte order given.
inline void InsertOrientation(std::vector<std::uint8_t> &bytes, int orientation, ExifType type, bool bigEndian)
{
    std::vector<std::uint8_t> tiff;
    auto u16 = [&](unsigned v) {
        if (bigEndian)
            tiff.insert(tiff.end(), {std::uint8_t(v >> 8), std::uint8_t(v)});
        else
            tiff.insert(tiff.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
    };
    auto u32 = [&](std::uint32_t v) {
        if (bigEndian) {
            u16(v >> 16);
            u16(v & 0xFFFF);
        } else {
            u16(v & 0xFFFF);
            u16(v >> 16);
        }
    };
    tiff.insert(tiff.end(), bigEndian ? std::initializer_list<std::uint8_t>{'M', 'M'}
                                      : std::initializer_list<std::uint8_t>{'I', 'I'});
    u16(42);
    u32(8);
    u16(1);          // one entry
    u16(0x0112);     // Orientation
    u16(unsigned(type));
    u32(1);          // one value, left-justified in the four bytes
    const std::uint8_t value = std::uint8_t(orientation);
    switch (type) {
    case ExifType::Byte: tiff.insert(tiff.end(), {value, 0, 0, 0}); break;
    case ExifType::Short: u16(value), u16(0); break;
    case ExifType::Long: u32(value); break;
    }
    u32(0); // no next IFD
    std::vector<std::uint8_t> app1 = {0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
    app1.insert(app1.end(), tiff.begin(), tiff.end());
    const std::size_t length = app1.size() - 2;
    app1[2] = std::uint8_t(length >> 8);
    app1[3] = std::uint8_t(length);
    bytes.insert(bytes.begin() + 2, app1.begin(), app1.end());
}

// Where the frame header's height is (its width follows), 0 when there is none.
inline std::size_t FrameSidesAt(const std::vector<std::uint8_t> &bytes)
{
    for (std::size_t at = 2; at + 9 < bytes.size();) {
        const std::uint8_t marker = bytes[at + 1];
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2)
            return at + 5;
        at += 2 + (std::size_t(bytes[at + 2]) << 8 | bytes[at + 3]);
    }
    return 0;
}

// The frame header made to claim these sides, whatever the data holds.
inline void ClaimSides(std::vector<std::uint8_t> &bytes, unsigned width, unsigned height)
{
    const std::size_t at = FrameSidesAt(bytes);
    if (at == 0)
        std::abort();
    bytes[at] = std::uint8_t(height >> 8);
    bytes[at + 1] = std::uint8_t(height);
    bytes[at + 2] = std::uint8_t(width >> 8);
    bytes[at + 3] = std::uint8_t(width);
}

// A picture whose header claims the sides, followed by `scanBytes` of its scan
// (the picture's own, cut or padded with zeros): a huge camera picture of which
// only the start is there.
inline std::vector<std::uint8_t> HugeHeader(unsigned width, unsigned height, std::size_t scanBytes = 64)
{
    std::vector<std::uint8_t> bytes = TwoTone(64, 64);
    ClaimSides(bytes, width, height);
    for (std::size_t at = 2; at + 4 < bytes.size();) {
        if (bytes[at + 1] == 0xDA) {
            const std::size_t scan = at + 2 + (std::size_t(bytes[at + 2]) << 8 | bytes[at + 3]);
            bytes.resize(scan + scanBytes);
            return bytes;
        }
        at += 2 + (std::size_t(bytes[at + 2]) << 8 | bytes[at + 3]);
    }
    std::abort();
}

} // namespace testsupport::jpeg
