#pragma once
// A picture in memory: decoded from a file or a memory block, cropped, flipped,
// rescaled, encoded back, captured from the screen, and made into a 16-bit
// texture that is created once and shared.
#include "foundation/BString.h"
#include "foundation/RefCounted.h"
#include "tavra/include/ImageFormat.h"
#include "tavra/include/RectF.h"
#include "tavra/include/TavraExport.h"
#include "tavra/include/TextureResource.h"

#include <GLES/gl.h>

#include <cstddef>


namespace tavra {

class TAVRA_API Image : public RefCounted {
public:
    // The image library's filter numbers.
    enum ScaleFilter {
        FilterBox = 0,
        FilterBicubic = 1,
        FilterBilinear = 2,
        FilterBSpline = 3,
        FilterCatmullRom = 4,
        FilterLanczos3 = 5,
    };

    using ImageType = ImageFormat;

    // Texture sides never exceed this.
    static constexpr int kMaxTextureSide = 512;
    // Encoded images declaring a larger side are refused before they are decoded:
    // the decoder would allocate whatever the header claims.
    static constexpr int kMaxImageSide = 4096;

    // The largest side an encoded image may declare: kMaxImageSide, or less when
    // the current GL context takes no texture that large.
    static int MaxImageSide();

    Image() = default;
    ~Image() override;
    Image(const Image &) = delete;
    Image &operator=(const Image &) = delete;

    bool LoadFile(const Bstrlib::BString &path);
    bool LoadMemory(unsigned char *data, unsigned long size);
    // Raw rows, bottom row first, each padded to a multiple of 4 bytes.
    bool LoadMemory(unsigned char *pixels, int width, int height, int bitsPerPixel);
    // On success *data is a new buffer from malloc; the caller frees it.
    bool SaveMemory(unsigned char **data, unsigned long *size, ImageType type) const;

    int GetWidth() const;
    int GetHeight() const;
    int GetDepth() const;
    bool CanModify() const { return m_canModify; }

    bool FlipHorizontal();
    bool FlipVertical();
    bool Rescale(int width, int height, ScaleFilter filter);
    // A thumbnail: the larger side becomes size, resampled bilinearly.
    bool Rescale(int size, ScaleFilter filter);
    // Right and bottom exclusive, from the top-left corner.
    bool Crop(int left, int top, int right, int bottom);
    // Pads to power-of-two sides, the picture at the top-left.
    bool ResizeForTexture();
    // Stretches to power-of-two sides.
    bool RescaleForTexture();

    static int NextPowerTwo(int n);
    // The side a texture made from a bitmap side of `side` gets.
    static int TextureSide(int side);

    bool GetTexture(SPTextureResource &out);
    SPTextureResource ScriptGetTexture();
    void Clear();

    static bool CreateTexture(GLint internalFormat, GLsizei width, GLsizei height, GLenum format, GLenum type,
                              const void *pixels, SPTextureResource &out);
    static bool CreateTexture(GLint internalFormat, GLenum format, GLenum type, FIBITMAP *bitmap,
                              SPTextureResource &out);
    // The 16-bit texture GetTexture makes, from 24- or 32-bit pixels in the image
    // library's channel order: `top` is the picture's top row and `stride` the step
    // to the row below it. The sides are the texture's own.
    static bool CreateDitheredTexture(const unsigned char *top, std::ptrdiff_t stride, int width, int height,
                                      int depth, SPTextureResource &out);

    // rect is x, y, width, height in 16.16, measured from the top-left of the
    // current GL draw surface, which is read back into the texture.
    bool LoadFromDesktop(const RectF &rect);

private:
    bool LoadFile_Internal(ImageType format, const char *hostPath);
    // Holds a newly decoded bitmap; false for none.
    bool TakeBitmap(FIBITMAP *bitmap);
    // Frees the old bitmap and drops the texture made from it.
    void ReplaceBitmap(FIBITMAP *bitmap);
    bool Modifiable() const { return m_canModify && m_bitmap; }

    FIBITMAP *m_bitmap = nullptr;
    SPTextureResource m_texture;
    bool m_canModify = false;
};

} // namespace tavra
