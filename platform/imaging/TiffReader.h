#pragma once
// TIFF through libtiff, loaded at the first TIFF (it pulls in a dozen compression
// libraries no other picture needs): the first page, as the library renders it.
#include "platform/imaging/PictureDecoder.h"

namespace platform::imaging {

class TiffReader {
public:
    static DecodeStatus Header(const std::uint8_t *data, std::size_t size, PictureHeader &header);
    static DecodeStatus Decode(const std::uint8_t *data, std::size_t size, const DecodeLimits &limits,
                               PixelTarget &target, PictureHeader &header);
};

} // namespace platform::imaging
