#pragma once
// The one decoder of pictures from outside (a memory card, a download, a script):
// BMP, JPEG, GIF, TIFF, PNG and icons, read by the maintained system libraries
// (libjpeg, libpng, giflib, libtiff), for BMP by our own reader, and for an icon by
// the image library once our reading of its directory has judged it. The sides come from the
// header and are judged against the caller's limits before any pixel is decoded;
// a JPEG larger than asked is reduced while it is decoded. Damaged data is refused
// with a status, never read past its end, and costs bounded memory and time.
#include "platform/imaging/PixelTarget.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace platform::imaging {

enum class PictureFormat { Unknown, Bmp, Jpeg, Gif, Tiff, Png, Ico };

enum class DecodeStatus {
    Ok,
    NoFile,      // missing, or not a regular file (a FIFO, a device, a folder)
    Unsupported, // not a picture of a format decoded here
    TooLarge,    // more bytes or pixels than the caller allows
    Damaged,     // a header or data the reader cannot make sense of
    NoMemory,
};

struct PictureHeader {
    PictureFormat format = PictureFormat::Unknown;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // The EXIF orientation (1 to 8), 0 when the picture states none.
    int orientation = 0;
    // Whether the picture keeps its colours in a palette of its own (a GIF, a PNG of
    // colour type 3, a BMP or an icon of 8 bits or fewer).
    bool paletted = false;
};

struct DecodeLimits {
    std::uint32_t maxSide = 0;     // of the decoded picture; 0 for no bound a side
    std::uint64_t maxPixels = 0;   // of the decoded picture; required
    // When set, a JPEG is reduced while decoding (by eighths) as far as both of its
    // sides stay at least these; it is reduced further only to meet the limits.
    std::uint32_t wantWidth = 0;
    std::uint32_t wantHeight = 0;
};

// Whether a picture of these sides may be decoded under the limits.
inline bool WithinLimits(std::uint64_t width, std::uint64_t height, const DecodeLimits &limits)
{
    return width > 0 && height > 0 && (limits.maxSide == 0 || (width <= limits.maxSide && height <= limits.maxSide)) &&
           width * height <= limits.maxPixels;
}

class PictureDecoder {
public:
    // From the leading bytes (at least 8 are needed).
    static PictureFormat Sniff(const std::uint8_t *data, std::size_t size);
    // The format, sides and orientation, without decoding any pixel.
    static DecodeStatus ReadHeader(const std::uint8_t *data, std::size_t size, PictureHeader &header);
    // Decodes into the target; `header` receives what the header said (the target's
    // sides can be smaller for a reduced JPEG). The orientation is not applied.
    static DecodeStatus Decode(const std::uint8_t *data, std::size_t size, const DecodeLimits &limits,
                               PixelTarget &target, PictureHeader &header);

    // A device file's bytes, only when it is a regular file of at most maxBytes:
    // nothing waits on a FIFO and no larger file is read.
    static DecodeStatus ReadFile(std::u16string_view cePath, std::size_t maxBytes, std::vector<std::uint8_t> &bytes);
    // At most the first `count` bytes of a regular device file, for a look at its header.
    static DecodeStatus ReadFileHead(std::u16string_view cePath, std::size_t count, std::vector<std::uint8_t> &bytes);
};

} // namespace platform::imaging
