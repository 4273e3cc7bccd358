#pragma once
// Textures made from the engine's pictures: a GL texture of given pixels, and the
// 16-bit dithered texture a picture gets, from a bitmap of the image library or
// from pixels decoded into plain memory. Each makes the GL context current first.
#include "tavra/include/TextureResource.h"

#include <GLES/gl.h>

#include <cstddef>

struct FIBITMAP;

namespace platform::imaging {
class PixelBuffer;
}

namespace tavra {

class TextureUpload {
public:
    // A linear, repeating texture of the pixels as given; false without a context or
    // when GL refuses them.
    static bool Create(GLint internalFormat, GLsizei width, GLsizei height, GLenum format, GLenum type,
                       const void *pixels, SPTextureResource &out);
    // The bitmap's rows as they are (the library pads them to 4 bytes).
    static bool FromBitmapRows(GLint internalFormat, GLenum format, GLenum type, FIBITMAP *bitmap,
                               SPTextureResource &out);
    // The 16-bit texture of 3- or 4-byte pixels (see PixelConverter::DitherTo16); the
    // sides are the texture's own.
    static bool Dithered(const unsigned char *top, std::ptrdiff_t stride, int width, int height, int pixelBytes,
                         bool alpha, SPTextureResource &out);
    // A picture's texture: the bitmap stretched to texture sides, in true colour,
    // dithered to 16 bits (4-4-4-4 when it has alpha, else 5-6-5).
    static bool FromPicture(FIBITMAP *bitmap, SPTextureResource &out);
    // The same texture from decoded pixels already of a texture's sides, made without
    // the image library: alpha is kept only when a pixel is not opaque, as a decoded
    // picture keeps it.
    static bool FromPixels(const platform::imaging::PixelBuffer &pixels, SPTextureResource &out);
};

} // namespace tavra
