#pragma once
// GIF through giflib: the first frame, drawn on the logical screen where it stands
// (pixels outside the screen are dropped), its transparent colour clear.
#include "platform/imaging/PictureDecoder.h"

namespace platform::imaging {

class GifReader {
public:
    static DecodeStatus Header(const std::uint8_t *data, std::size_t size, PictureHeader &header);
    static DecodeStatus Decode(const std::uint8_t *data, std::size_t size, const DecodeLimits &limits,
                               PixelTarget &target, PictureHeader &header);
};

} // namespace platform::imaging
