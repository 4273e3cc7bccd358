#pragma once
// Icons: the first image of the directory, the one shown. Its size is read here from
// the bytes there are (the image library reads an icon's header without checking
// that the file holds it); its pixels are decoded by the image library.
#include "platform/imaging/PictureDecoder.h"

namespace platform::imaging {

class IcoReader {
public:
    static DecodeStatus Header(const std::uint8_t *data, std::size_t size, PictureHeader &header);
    static DecodeStatus Decode(const std::uint8_t *data, std::size_t size, const DecodeLimits &limits,
                               PixelTarget &target, PictureHeader &header);
};

} // namespace platform::imaging
