#pragma once
// PNG through libpng, every kind of PNG turned into BGRA by the library.
#include "platform/imaging/PictureDecoder.h"

namespace platform::imaging {

class PngReader {
public:
    static DecodeStatus Header(const std::uint8_t *data, std::size_t size, PictureHeader &header);
    static DecodeStatus Decode(const std::uint8_t *data, std::size_t size, const DecodeLimits &limits,
                               PixelTarget &target, PictureHeader &header);
};

} // namespace platform::imaging
