/*
 * Converts bitmaps between the pixel forms pictures and textures need. ToPalette re-indexes
 * exactly and gives up rather than approximate a colour, ToTrueColour chooses a depth by
 * transparency, and DitherTo16 drops low bits while spreading the loss over neighbouring pixels.
 * The dithering reads three threshold matrices that are built and checked at compile time.
 */
#include "tavra/src/PixelConverter.h"

#include "tavra/include/ImageFormat.h"
#include "platform/imaging/FreeImageLibrary.h"

#include <algorithm>
#include <array>
#include <memory>
#include <unordered_map>

namespace tavra {

namespace {

// Ordered-dither thresholds, one 16 x 16 matrix per channel, each a
// permutation of 0..255. The first rows are fixed; the remaining values are
// laid out in the order of a recursive (Bayer) matrix so that they spread evenly.
using DitherMatrix = std::array<std::uint8_t, 256>;

// The values within a row must differ: a repeat would leave more than 240 unused values for the
// 240 places in MakeDitherMatrix, and compilation would fail.
constexpr std::uint8_t kDitherFirstRows[3][16] = {
    {192, 11, 183, 125, 26, 145, 44, 244, 8, 168, 139, 38, 174, 27, 141, 43},
    {184, 63, 169, 99, 204, 70, 111, 179, 62, 231, 101, 206, 132, 85, 237, 109},
    {23, 233, 121, 159, 89, 149, 46, 82, 157, 122, 24, 150, 52, 226, 61, 143},
};

// Takes the lowest coordinate bits first, making them the highest digits of the rank, so
// neighbours land far apart: (0,0) ranks 0, (1,0) 128, (0,1) 192, while (8,0) ranks only 2.
constexpr int BayerRank(int x, int y)
{
    constexpr int quadrant[2][2] = {{0, 2}, {3, 1}};
    int rank = 0;
    for (int bit = 0; bit < 4; ++bit)
        rank = (rank << 2) | quadrant[(y >> bit) & 1][(x >> bit) & 1];
    return rank;
}

constexpr DitherMatrix MakeDitherMatrix(int channel)
{
    DitherMatrix matrix{};
    bool used[256] = {};
    for (int x = 0; x < 16; ++x) {
        matrix[x] = kDitherFirstRows[channel][x];
        used[matrix[x]] = true;
    }
    // Collected in ascending order, so that the lowest-ranked cell below receives the smallest
    // unused value.
    std::array<std::uint8_t, 240> rest{};
    int count = 0;
    for (int value = 0; value < 256; ++value)
        if (!used[value])
            rest[count++] = std::uint8_t(value);
    // The cells of rows 1..15, ordered by rank; each channel reads the base
    // pattern in another orientation so that the channels do not move together.
    std::array<int, 240> cells{};
    for (int i = 0; i < 240; ++i)
        cells[i] = 16 + i;
    auto rank = [channel](int cell) {
        const int x = cell & 15, y = cell >> 4;
        return channel == 0 ? BayerRank(x, y) : channel == 1 ? BayerRank(y, x) : BayerRank(15 - x, y);
    };
    // No two cells share a rank, so the sorted order is fully determined. In channel 0 the cell x
    // = 8, y = 8 has rank 1, the lowest outside the first row, and gets 0.
    std::sort(cells.begin(), cells.end(), [&](int a, int b) { return rank(a) < rank(b); });
    for (int i = 0; i < 240; ++i)
        matrix[cells[i]] = rest[i];
    return matrix;
}

constexpr bool IsPermutation(const DitherMatrix &matrix)
{
    bool seen[256] = {};
    for (std::uint8_t value : matrix) {
        if (seen[value])
            return false;
        seen[value] = true;
    }
    return true;
}

constexpr std::array<DitherMatrix, 3> kDither = {MakeDitherMatrix(0), MakeDitherMatrix(1), MakeDitherMatrix(2)};
// A value occurring twice would displace another and skew the share of pixels rounded up.
static_assert(IsPermutation(kDither[0]) && IsPermutation(kDither[1]) && IsPermutation(kDither[2]));

// Frees the half-built bitmap when ToPalette returns early.
struct PaletteBitmapDeleter {
    void operator()(FIBITMAP *bitmap) const { ImageLibrary().Unload(bitmap); }
};

} // namespace

FIBITMAP *PixelConverter::ToPalette(FIBITMAP *bitmap)
{
    const platform::imaging::FreeImageLibrary &library = ImageLibrary();
    const unsigned bits = library.GetBPP(bitmap);
    const int step = int(bits / 8);
    const int width = int(library.GetWidth(bitmap)), height = int(library.GetHeight(bitmap));
    std::vector<std::uint32_t> colours;
    // Packs a pixel into one key, alpha on top: opaque red is 0xFFFF0000. Pixels of 24 bits count
    // as opaque, and equal colours with different alpha take separate palette entries.
    auto colourAt = [&](const BYTE *p) {
        return std::uint32_t(p[FI_RGBA_BLUE]) | std::uint32_t(p[FI_RGBA_GREEN]) << 8 |
               std::uint32_t(p[FI_RGBA_RED]) << 16 | std::uint32_t(bits == 32 ? p[FI_RGBA_ALPHA] : 0xFF) << 24;
    };
    std::unique_ptr<FIBITMAP, PaletteBitmapDeleter> indexed(library.Allocate(width, height, 8, 0, 0, 0));
    if (!indexed)
        return bitmap;
    std::unordered_map<std::uint32_t, BYTE> index;
    index.reserve(256);
    for (int y = 0; y < height; ++y) {
        const BYTE *in = library.GetScanLine(bitmap, y);
        BYTE *out = library.GetScanLine(indexed.get(), y);
        for (int x = 0; x < width; ++x, in += step) {
            const std::uint32_t colour = colourAt(in);
            auto at = index.find(colour);
            if (at == index.end()) {
                // Must come before the insertion: a 257th colour would get index 256, which wraps
                // to 0 in a BYTE.
                if (colours.size() == 256)
                    return bitmap;
                at = index.emplace(colour, BYTE(colours.size())).first;
                colours.push_back(colour);
            }
            out[x] = at->second;
        }
    }
    RGBQUAD *palette = library.GetPalette(indexed.get());
    BYTE alpha[256];
    bool transparent = false;
    for (std::size_t i = 0; i < colours.size(); ++i) {
        palette[i] = RGBQUAD{BYTE(colours[i]), BYTE(colours[i] >> 8), BYTE(colours[i] >> 16), 0};
        alpha[i] = BYTE(colours[i] >> 24);
        transparent = transparent || alpha[i] != 0xFF;
    }
    // Set only if some entry is not fully opaque, so an opaque picture gets no transparency table.
    if (transparent)
        library.SetTransparencyTable(indexed.get(), alpha, int(colours.size()));
    // Freed only after the last early return, since those hand this same bitmap back to the
    // caller.
    library.Unload(bitmap);
    return indexed.release();
}

// Unlike ToPalette, this leaves the given bitmap alive, and the caller still has to free it.
FIBITMAP *PixelConverter::ToTrueColour(FIBITMAP *bitmap)
{
    const platform::imaging::FreeImageLibrary &library = ImageLibrary();
    return library.IsTransparent(bitmap) ? library.ConvertTo32Bits(bitmap) : library.ConvertTo24Bits(bitmap);
}

void PixelConverter::DitherTo16(const std::uint8_t *top, std::ptrdiff_t stride, int width, int height, int pixelBytes,
                                bool alpha, std::vector<std::uint16_t> &target)
{
    // Rounds up to an even number of 16-bit pixels: width 5 gives a pitch of 6, or 12 bytes. The
    // padding pixel is not written.
    const std::size_t pitch = (std::size_t(width) + 1) / 2 * 2;
    target.resize(pitch * std::size_t(height));
    const int step = pixelBytes;
    for (int row = 0; row < height; ++row) {
        // Threshold rows count from the bottom and columns from the right, which anchors the
        // pattern at the bottom right corner.
        const int y = height - 1 - row;
        const std::uint8_t *in = top + std::ptrdiff_t(row) * stride;
        std::uint16_t *out = &target[std::size_t(row) * pitch];
        const std::uint8_t *t0 = &kDither[0][(y & 15) * 16];
        const std::uint8_t *t1 = &kDither[1][(y & 15) * 16];
        const std::uint8_t *t2 = &kDither[2][(y & 15) * 16];
        if (!alpha) {
            for (int x = 0; x < width; ++x, in += step) {
                const int column = (width - 1 - x) & 15;
                // Dividing by 32 turns a threshold into 0..7, just under the 8 levels lost with
                // three bits. Blue 100 becomes 13 where the threshold is 128 or more, else 12,
                // averaging 12.5. The cap matters near white: 255 + 7 would give 32 and spill into
                // green.
                const unsigned blue = std::min(31u, unsigned(in[FI_RGBA_BLUE] + t0[column] / 32) >> 3);
                const unsigned green = std::min(63u, unsigned(in[FI_RGBA_GREEN] + t1[column] / 64) >> 2);
                const unsigned red = std::min(31u, unsigned(in[FI_RGBA_RED] + t2[column] / 32) >> 3);
                out[x] = std::uint16_t(red << 11 | green << 5 | blue);
            }
        } else {
            for (int x = 0; x < width; ++x, in += step) {
                const int column = (width - 1 - x) & 15;
                const unsigned blue = std::min(15u, unsigned(in[FI_RGBA_BLUE] + t0[column] / 16) >> 4);
                const unsigned green = std::min(15u, unsigned(in[FI_RGBA_GREEN] + t1[column] / 16) >> 4);
                const unsigned red = std::min(15u, unsigned(in[FI_RGBA_RED] + t2[column] / 16) >> 4);
                // Alpha shares blue's thresholds. Its extremes hold: 0 + 15 still shifts to 0, and
                // 255 is capped at 15.
                const unsigned alphaBits = std::min(15u, unsigned(in[FI_RGBA_ALPHA] + t0[column] / 16) >> 4);
                out[x] = std::uint16_t(red << 12 | green << 8 | blue << 4 | alphaBits);
            }
        }
    }
}

} // namespace tavra
