/*
 * Builds a whole ICO file in memory from functions that give the colour of each pixel. The bitmaps
 * are encoded first, into separate buffers, because the directory that precedes them in the file
 * needs their sizes and offsets. The directory and then the buffers are appended in the order of
 * the images given. Numbers are written byte by byte, low byte first, so the result does not
 * depend on the host.
 */
#pragma once
// ICO files made by code for tests and benchmarks: each image a bottom-up bitmap
// of 24 or 32 bits with its AND mask (set where alpha is below 0x80).
#include <cstdint>
#include <functional>
#include <vector>

namespace testsupport {

struct IcoImage {
    int size = 32;
    int bits = 32; // 24 or 32
    // 0xAARRGGBB at (x, y) from the top-left.
    std::function<std::uint32_t(int x, int y)> argb;
};

// Calls each image's argb twice per pixel, once for the colours and once for the mask, so it must
// be set and give the same answer both times.
inline std::vector<std::uint8_t> MakeIco(const std::vector<IcoImage> &images)
{
    std::vector<std::uint8_t> out;
    auto put16 = [&out](std::uint32_t v) {
        out.push_back(std::uint8_t(v));
        out.push_back(std::uint8_t(v >> 8));
    };
    auto put32 = [&](std::uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    put16(0);
    put16(1);
    put16(std::uint32_t(images.size()));
    std::vector<std::vector<std::uint8_t>> bodies;
    for (const IcoImage &image : images) {
        std::vector<std::uint8_t> body;
        auto b32 = [&body](std::uint32_t v) {
            for (int i = 0; i < 4; ++i)
                body.push_back(std::uint8_t(v >> (8 * i)));
        };
        const int n = image.size;
        // Rows are padded to whole groups of four bytes. For n = 5 at 24 bits, (120 + 31) / 32 * 4
        // = 16 bytes hold 15 of colour; the mask row takes 4.
        const int colourRow = (n * image.bits + 31) / 32 * 4;
        const int maskRow = (n + 31) / 32 * 4;
        b32(40);
        b32(std::uint32_t(n));
        // The height in an icon's bitmap header covers the colour rows and the mask rows together,
        // hence twice the side.
        b32(std::uint32_t(2 * n));
        body.push_back(1);
        body.push_back(0);
        body.push_back(std::uint8_t(image.bits));
        body.push_back(0);
        b32(0);
        b32(std::uint32_t((colourRow + maskRow) * n));
        for (int i = 0; i < 4; ++i)
            b32(0);
        for (int y = n - 1; y >= 0; --y) {
            std::vector<std::uint8_t> row;
            for (int x = 0; x < n; ++x) {
                const std::uint32_t p = image.argb(x, y);
                // Bytes go out as blue, green, red, then alpha: 0xFF112233 becomes 33 22 11 FF. At
                // 24 bits the alpha is dropped and only the mask carries transparency.
                row.push_back(std::uint8_t(p));
                row.push_back(std::uint8_t(p >> 8));
                row.push_back(std::uint8_t(p >> 16));
                if (image.bits == 32)
                    row.push_back(std::uint8_t(p >> 24));
            }
            row.resize(std::size_t(colourRow), 0);
            body.insert(body.end(), row.begin(), row.end());
        }
        for (int y = n - 1; y >= 0; --y) {
            std::vector<std::uint8_t> row(std::size_t(maskRow), 0);
            for (int x = 0; x < n; ++x) {
                // The leftmost pixel is the highest bit: x = 10 sets 0x80 >> 2 = 0x20 in byte 1.
                if ((image.argb(x, y) >> 24) < 0x80)
                    row[std::size_t(x / 8)] |= std::uint8_t(0x80 >> (x % 8));
            }
            body.insert(body.end(), row.begin(), row.end());
        }
        bodies.push_back(std::move(body));
    }
    // The first bitmap follows the 6-byte header and one 16-byte entry per image: two images put
    // it at 38.
    std::uint32_t offset = 6 + 16 * std::uint32_t(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const int n = images[i].size;
        // The side has a single byte here, in which 0 means 256.
        out.push_back(std::uint8_t(n >= 256 ? 0 : n));
        out.push_back(std::uint8_t(n >= 256 ? 0 : n));
        out.push_back(0);
        out.push_back(0);
        put16(1);
        put16(std::uint32_t(images[i].bits));
        put32(std::uint32_t(bodies[i].size()));
        put32(offset);
        offset += std::uint32_t(bodies[i].size());
    }
    for (const auto &body : bodies)
        out.insert(out.end(), body.begin(), body.end());
    return out;
}

// One image of one colour, opaque inside a transparent frame of `frame` pixels.
inline IcoImage SolidIcoImage(int size, std::uint32_t rgb, int frame = 0, int bits = 32)
{
    return IcoImage{size, bits, [=](int x, int y) {
                        // The frame is cut from all four sides: size 32 with frame 4 leaves 4 to
                        // 27 opaque on both axes.
                        const bool inside = x >= frame && y >= frame && x < size - frame && y < size - frame;
                        return inside ? (0xFF000000u | rgb) : 0u;
                    }};
}

} // namespace testsupport
