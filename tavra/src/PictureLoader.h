#pragma once
// Encoded pictures read into the image library's bitmaps, from a file or from
// memory, every format through the platform's one picture decoder. The header is
// read and its sides judged against Image::MaxImageSide before any pixel is decoded;
// a file is looked at first (a regular file, never waited on), then its start is
// read for the header, and only then the whole of it, within a bound.
#include "tavra/include/ImageFormat.h"

#include <cstddef>
#include <string>

struct FIBITMAP;

namespace platform::imaging {
class PixelBuffer;
}

namespace tavra {

class PictureLoader {
public:
    // Whether the file can be read at all: a regular file, looked at without waiting
    // on a FIFO or a device; the refusal is traced.
    static bool Readable(const std::string &hostPath);

    // A new bitmap, the caller's, of the picture in the file, which must be of the
    // format given (by its name or its content); null, traced, when it is refused or
    // does not decode. Not for compressed textures, which are never decoded.
    static FIBITMAP *FromFile(ImageFormat format, const std::string &hostPath);
    // The same for the bytes of a picture in memory; `what` names it in traces.
    static FIBITMAP *FromMemory(ImageFormat format, const unsigned char *data, std::size_t size, const char *what);

    // A PNG whose sides are already a texture's, decoded into plain memory without
    // the image library, which then need not be loaded at all; false for any other
    // file, and for one that does not read (it then goes the usual way).
    static bool TextureSizedPng(const std::string &hostPath, platform::imaging::PixelBuffer &out);
};

} // namespace tavra
