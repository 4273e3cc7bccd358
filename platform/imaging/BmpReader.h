#pragma once
// Windows bitmaps, read here: uncompressed 1, 4, 8, 16, 24 and 32 bits a pixel, with
// or without colour masks, bottom-up or top-down. Compressed (run-length) bitmaps
// are not read.
#include "platform/imaging/PictureDecoder.h"

namespace platform::imaging {

class BmpReader {
public:
    static DecodeStatus Header(const std::uint8_t *data, std::size_t size, PictureHeader &header);
    static DecodeStatus Decode(const std::uint8_t *data, std::size_t size, const DecodeLimits &limits,
                               PixelTarget &target, PictureHeader &header);
};

} // namespace platform::imaging
