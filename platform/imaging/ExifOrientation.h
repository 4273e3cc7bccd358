#pragma once
// The EXIF Orientation of a JPEG, read from its APP1 segment before the first scan,
// little or big endian, whatever integer type the camera stored it as (BYTE, SHORT
// or LONG, signed or not). Every offset is checked against the segment.
#include <cstddef>
#include <cstdint>

namespace platform::imaging {

class ExifOrientation {
public:
    // 1 to 8; 0 when the picture states none, or a value outside that range.
    static int FromJpeg(const std::uint8_t *data, std::size_t size);
    // From a TIFF-structured block (the EXIF data after "Exif\0\0").
    static int FromTiffBlock(const std::uint8_t *data, std::size_t size);
};

} // namespace platform::imaging
