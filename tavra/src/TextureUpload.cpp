/*
 * Turns bitmaps and pixel buffers into GL textures. FromPicture scales and converts as needed,
 * FromPixels looks for transparency, and both go through Dithered, which reduces the pixels to 16
 * bits. Dithered and FromBitmapRows each set the unpack alignment and then call Create, which
 * makes the texture name and uploads.
 */
#include "tavra/src/TextureUpload.h"

#include "tavra/include/Debug.h"
#include "tavra/include/GLESStage.h"
#include "tavra/include/Image.h"
#include "tavra/include/ImageFormat.h"
#include "tavra/src/PixelConverter.h"
#include "platform/imaging/FreeImageLibrary.h"
#include "platform/imaging/PixelBuffer.h"

#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace tavra {

namespace {

// Lets the scaled and converted bitmaps be released on each return path of FromPicture.
struct UploadBitmapDeleter {
    void operator()(FIBITMAP *bitmap) const { ImageLibrary().Unload(bitmap); }
};
using UploadBitmapPtr = std::unique_ptr<FIBITMAP, UploadBitmapDeleter>;

} // namespace

// The rows of pixels must match the unpack alignment in force, which the caller sets beforehand.
bool TextureUpload::Create(GLint internalFormat, GLsizei width, GLsizei height, GLenum format, GLenum type,
                           const void *pixels, SPTextureResource &out)
{
    GLESStage::EnsureContext();
    GLuint name = 0;
    glGenTextures(1, &name);
    // No name means no current context.
    if (name == 0)
        return false;
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, type, pixels);
    if (glGetError() != GL_NO_ERROR) {
        TAVRA_ASSERT(false);
        // No resource owns the name yet, so it has to be deleted by hand.
        glDeleteTextures(1, &name);
        return false;
    }
    // GL's default minifying filter expects mipmaps. Only level 0 is uploaded, so the texture
    // would be incomplete without this.
    glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    out = TextureResource::Create(name);
    return true;
}

bool TextureUpload::FromBitmapRows(GLint internalFormat, GLenum format, GLenum type, FIBITMAP *bitmap,
                                   SPTextureResource &out)
{
    if (!bitmap)
        return false;
    // The library pads rows to 4 bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    const platform::imaging::FreeImageLibrary &library = ImageLibrary();
    return Create(internalFormat, GLsizei(library.GetWidth(bitmap)), GLsizei(library.GetHeight(bitmap)), format, type,
                  library.GetBits(bitmap), out);
}

bool TextureUpload::Dithered(const unsigned char *top, std::ptrdiff_t stride, int width, int height, int pixelBytes,
                             bool alpha, SPTextureResource &out)
{
    // Alpha can only be read from a fourth byte, so it is refused for 3-byte pixels.
    if (!top || width <= 0 || height <= 0 || (pixelBytes != 3 && pixelBytes != 4) || (alpha && pixelBytes != 4))
        return false;
    std::vector<std::uint16_t> reduced;
    try {
        PixelConverter::DitherTo16(top, stride, width, height, pixelBytes, alpha, reduced);
    } catch (const std::bad_alloc &) {
        return false;
    }
    // Rows of the result are padded to 4 bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Alpha costs colour precision: 4 bits for each channel instead of 5, 6 and 5. In both formats
    // a row of 3 pixels is 6 bytes, padded to 8.
    return alpha ? Create(GL_RGBA, width, height, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, reduced.data(), out)
                 : Create(GL_RGB, width, height, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, reduced.data(), out);
}

bool TextureUpload::FromPicture(FIBITMAP *bitmap, SPTextureResource &out)
{
    if (!bitmap)
        return false;
    const platform::imaging::FreeImageLibrary &library = ImageLibrary();
    // Points at the latest stage and owns nothing: new bitmaps belong to scaled and converted, and
    // the one passed in is not released here.
    FIBITMAP *working = bitmap;
    UploadBitmapPtr scaled, converted;
    const int width = int(library.GetWidth(bitmap)), height = int(library.GetHeight(bitmap));
    const int textureWidth = Image::TextureSide(width), textureHeight = Image::TextureSide(height);
    if (textureWidth != width || textureHeight != height) {
        scaled.reset(library.Rescale(working, textureWidth, textureHeight, FILTER_BILINEAR));
        if (!scaled)
            return false;
        working = scaled.get();
    }
    // Read after scaling, since the rescaled bitmap may differ in depth from the original.
    const unsigned bits = library.GetBPP(working);
    if ((bits != 24 && bits != 32) || library.GetImageType(working) != FIT_BITMAP) {
        converted.reset(PixelConverter::ToTrueColour(working));
        if (!converted)
            return false;
        working = converted.get();
    }
    const int depth = int(library.GetBPP(working));
    const std::ptrdiff_t pitch = std::ptrdiff_t(library.GetPitch(working));
    const BYTE *top = library.GetScanLine(working, textureHeight - 1);
    return Dithered(top, -pitch, textureWidth, textureHeight, depth / 8, depth == 32, out);
}

// Unlike FromPicture this does not rescale, so the buffer must already have the sides of a
// texture.
bool TextureUpload::FromPixels(const platform::imaging::PixelBuffer &pixels, SPTextureResource &out)
{
    const int width = int(pixels.Width()), height = int(pixels.Height());
    if (width <= 0 || height <= 0)
        return false;
    // One pixel that is not fully opaque selects the alpha format and ends the scan; an opaque
    // picture keeps the finer colours of 5-6-5.
    bool alpha = false;
    for (int y = 0; y < height && !alpha; ++y) {
        const std::uint8_t *row = pixels.Row(std::uint32_t(y));
        for (int x = 0; x < width && !alpha; ++x)
            alpha = row[x * 4 + FI_RGBA_ALPHA] != 0xFF;
    }
    // The rows are taken as packed, top row first: a width of 64 steps 256 bytes.
    return Dithered(pixels.Row(0), std::ptrdiff_t(width) * 4, width, height, 4, alpha, out);
}

} // namespace tavra
