#pragma once
// JPEG through libjpeg: the header, then the pixels reduced by the library's DCT
// scaling to the size asked. Errors of the library come back as a status.
#include "platform/imaging/PictureDecoder.h"

namespace platform::imaging {

class JpegReader {
public:
    static DecodeStatus Header(const std::uint8_t *data, std::size_t size, PictureHeader &header);
    static DecodeStatus Decode(const std::uint8_t *data, std::size_t size, const DecodeLimits &limits,
                               PixelTarget &target, PictureHeader &header);
};

} // namespace platform::imaging
