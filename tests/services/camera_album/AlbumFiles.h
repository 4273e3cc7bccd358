#pragma once
// Files of the album's tests: pictures of two colour halves (optionally with an
// EXIF orientation), hand-made GIFs, and media lists in the album program's form.
#include <FreeImage.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/CePath.h"
#include "tests/support/Utf16File.h"

namespace albumtest {

inline constexpr char16_t kPicturesFolder[] = u"\\My Documents\\My Pictures\\";

inline std::u16string InPictures(std::u16string_view name) { return kPicturesFolder + std::u16string(name); }

// A picture whose top half is red and bottom half blue.
inline std::vector<std::uint8_t> TwoToneJpeg(int width, int height, int orientation = 0,
                                             FREE_IMAGE_FORMAT format = FIF_JPEG)
{
    FIBITMAP *dib = FreeImage_Allocate(width, height, 24);
    for (int y = 0; y < height; ++y) {
        BYTE *row = FreeImage_GetScanLine(dib, y); // y 0 is the bottom row
        const bool top = y >= height / 2;
        for (int x = 0; x < width; ++x) {
            row[x * 3 + FI_RGBA_RED] = top ? 255 : 0;
            row[x * 3 + FI_RGBA_GREEN] = 0;
            row[x * 3 + FI_RGBA_BLUE] = top ? 0 : 255;
        }
    }
    FIMEMORY *memory = FreeImage_OpenMemory();
    FreeImage_SaveToMemory(format, dib, memory, format == FIF_JPEG ? JPEG_QUALITYNORMAL : 0);
    BYTE *data = nullptr;
    DWORD size = 0;
    FreeImage_AcquireMemory(memory, &data, &size);
    std::vector<std::uint8_t> bytes(data, data + size);
    FreeImage_CloseMemory(memory);
    FreeImage_Unload(dib);
    if (orientation != 0 && format == FIF_JPEG) {
        // An APP1 "Exif" segment right after the start marker: a little-endian
        // TIFF header and one IFD entry, Orientation (0x0112), SHORT, 1.
        const std::vector<std::uint8_t> app1 = {
            0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 0x2A, 0x00, 0x08, 0x00, 0x00, 0x00,
            0x01, 0x00, 0x12, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, static_cast<std::uint8_t>(orientation), 0x00,
            0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
        bytes.insert(bytes.begin() + 2, app1.begin(), app1.end());
    }
    return bytes;
}

// A GIF of 1 x 1 pixels holding the given number of images.
inline std::vector<std::uint8_t> Gif(int images)
{
    std::vector<std::uint8_t> b = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255};
    for (int i = 0; i < images; ++i) {
        const std::vector<std::uint8_t> control = {0x21, 0xF9, 4, 0, 10, 0, 0, 0};
        const std::vector<std::uint8_t> image = {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0};
        b.insert(b.end(), control.begin(), control.end());
        b.insert(b.end(), image.begin(), image.end());
    }
    b.push_back(0x3B);
    return b;
}

inline void WriteFile(const std::u16string &cePath, const std::vector<std::uint8_t> &bytes)
{
    const std::string host = platform::fs::HostPath(cePath);
    std::filesystem::create_directories(std::filesystem::path(host).parent_path());
    std::ofstream(host, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
}

// The media list file of these lines, UTF-16LE with a byte-order mark and CR LF.
inline void WriteMediaList(const std::vector<std::u16string> &lines)
{
    std::u16string text;
    for (const std::u16string &line : lines)
        text += line + u"\r\n";
    testsupport::WriteUtf16File(platform::fs::HostPath(u"\\Application Data\\Qxv\\Qxv ALBUM\\PX_MediaList.db"), text);
}

// The 16-bit pixel at (x, y) from the top of a bottom-up bit-field bitmap file.
inline std::uint16_t BitmapPixel(const std::vector<std::uint8_t> &file, int x, int y)
{
    const int width = file[18] | file[19] << 8;
    const int height = file[22] | file[23] << 8;
    // Rows are padded to four bytes.
    const std::size_t stride = (static_cast<std::size_t>(width) * 2 + 3) / 4 * 4;
    const std::size_t at = 66 + static_cast<std::size_t>(height - 1 - y) * stride + static_cast<std::size_t>(x) * 2;
    return static_cast<std::uint16_t>(file[at] | file[at + 1] << 8);
}

inline bool IsRed(std::uint16_t p) { return (p >> 11) > 24 && (p & 0x1F) < 6; }
inline bool IsBlue(std::uint16_t p) { return (p & 0x1F) > 24 && (p >> 11) < 6; }

} // namespace albumtest
