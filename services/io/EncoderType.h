#pragma once
// The formats a picture can be re-encoded in, and the MIME type each selects.
#include "foundation/BString.h"

namespace Trelin::IO {

struct EncoderType {
    enum Value { BMP = 0, JPEG = 1, GIF = 2, TIFF = 3, PNG = 4 };

    // Empty for a number outside the formats.
    static Bstrlib::BString MimeType(int type)
    {
        switch (type) {
        case BMP: return Bstrlib::BString(u"image/bmp");
        case JPEG: return Bstrlib::BString(u"image/jpeg");
        case GIF: return Bstrlib::BString(u"image/gif");
        case TIFF: return Bstrlib::BString(u"image/tiff");
        case PNG: return Bstrlib::BString(u"image/png");
        default: return Bstrlib::BString(u"");
        }
    }
};

} // namespace Trelin::IO
