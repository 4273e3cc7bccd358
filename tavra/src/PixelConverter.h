#pragma once
// The pixel conversions of the engine's pictures: a decoded picture back into the
// palette it was held in, any bitmap into the true colour a texture is made from,
// and true colour reduced to the 16 bits a texture keeps, with ordered dithering.
#include <cstddef>
#include <cstdint>
#include <vector>

struct FIBITMAP;

namespace tavra {

class PixelConverter {
public:
    // The 24- or 32-bit bitmap as 8 bits with a palette of its colours, and their
    // alpha as its transparency table; the bitmap given is then freed. The bitmap
    // itself when it has more than 256 colours or no memory is to be had.
    static FIBITMAP *ToPalette(FIBITMAP *bitmap);
    // A new bitmap of 24 bits, or of 32 when the bitmap is transparent; null when the
    // library cannot make it. Only for bitmaps that are not 24 or 32 bits already.
    static FIBITMAP *ToTrueColour(FIBITMAP *bitmap);
    // Reduces pixels of `pixelBytes` (3 or 4) bytes in the image library's channel
    // order to 16 bits, top row first: 4-4-4-4 with the fourth byte as alpha when
    // `alpha`, else 5-6-5. `top` is the picture's top row and `stride` the step to
    // the row below it (negative for the library's bottom-up rows); rows of the
    // result are padded to 4 bytes.
    static void DitherTo16(const std::uint8_t *top, std::ptrdiff_t stride, int width, int height, int pixelBytes,
                           bool alpha, std::vector<std::uint16_t> &target);
};

} // namespace tavra
