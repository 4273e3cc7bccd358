/*
 * Reads a rectangle of the current EGL draw surface with glReadPixels and turns it into a 5-6-5
 * texture. The rectangle is clipped to the surface, read as RGBA, copied without alpha into a
 * 24-bit bitmap, rescaled if needed to the sides Image::TextureSide gives, and reduced to 16 bits
 * for TextureUpload. A failing step returns false, and the smart pointers unload the bitmaps made
 * so far.
 */
#include "tavra/src/DesktopCapture.h"

#include "tavra/include/GLESStage.h"
#include "tavra/include/Image.h"
#include "tavra/include/ImageFormat.h"
#include "tavra/src/TextureUpload.h"
#include "platform/imaging/FreeImageLibrary.h"

#include <EGL/egl.h>
#include <GLES/gl.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace tavra {

namespace {

struct CaptureBitmapDeleter {
    void operator()(FIBITMAP *bitmap) const { ImageLibrary().Unload(bitmap); }
};
using CaptureBitmapPtr = std::unique_ptr<FIBITMAP, CaptureBitmapDeleter>;

bool CurrentSurfaceSize(int &width, int &height)
{
    const EGLDisplay display = eglGetCurrentDisplay();
    const EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
    if (display == EGL_NO_DISPLAY || surface == EGL_NO_SURFACE)
        return false;
    EGLint w = 0, h = 0;
    if (!eglQuerySurface(display, surface, EGL_WIDTH, &w) || !eglQuerySurface(display, surface, EGL_HEIGHT, &h))
        return false;
    width = w;
    height = h;
    return w > 0 && h > 0;
}

} // namespace

bool DesktopCapture::Capture(const RectF &rect, SPTextureResource &out)
{
    GLESStage::EnsureContext();
    int screenWidth = 0, screenHeight = 0;
    if (!CurrentSurfaceSize(screenWidth, screenHeight))
        return false;
    const std::int64_t x = rect.x.Raw(), y = rect.y.Raw();
    // Shifting a raw 16.16 value right by 16 rounds down, and the far edge is summed before it is
    // shifted. With x 1.5 and width 2.25, left is 1 and right is 3 (from 3.75), so two columns are
    // read.
    const int left = int(std::max<std::int64_t>(0, x >> 16));
    const int right = int(std::min<std::int64_t>(screenWidth, (x + rect.width.Raw()) >> 16));
    const int top = int(std::max<std::int64_t>(0, y >> 16));
    const int bottom = int(std::min<std::int64_t>(screenHeight, (y + rect.height.Raw()) >> 16));
    const int width = right - left, height = bottom - top;
    if (width <= 0 || height < 1)
        return false;

    // GL rows run bottom-up: the last row read is the rectangle's top row.
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // GL counts rows from the bottom: on a surface 480 high, a bottom edge of 100 starts the read
    // at row 380.
    glReadPixels(left, screenHeight - bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    if (glGetError() != GL_NO_ERROR)
        return false;

    const platform::imaging::FreeImageLibrary &library = ImageLibrary();
    CaptureBitmapPtr captured(library.Allocate(width, height, 24, 0, 0, 0));
    if (!captured)
        return false;
    // Scanline 0 gets the last row read, so the bitmap starts with the rectangle's top row.
    for (int row = 0; row < height; ++row) {
        const std::uint8_t *in = &pixels[std::size_t(height - 1 - row) * width * 4];
        BYTE *rowOut = library.GetScanLine(captured.get(), row);
        for (int column = 0; column < width; ++column, in += 4, rowOut += 3) {
            rowOut[FI_RGBA_RED] = in[0];
            rowOut[FI_RGBA_GREEN] = in[1];
            rowOut[FI_RGBA_BLUE] = in[2];
        }
    }
    const int textureWidth = Image::TextureSide(width), textureHeight = Image::TextureSide(height);
    if (textureWidth != width || textureHeight != height) {
        // Rescale runs before reset unloads the old bitmap, which is its source.
        captured.reset(library.Rescale(captured.get(), textureWidth, textureHeight, FILTER_BOX));
        if (!captured)
            return false;
    }
    CaptureBitmapPtr reduced(library.ConvertTo16Bits565(captured.get()));
    if (!reduced)
        return false;
    return TextureUpload::FromBitmapRows(GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, reduced.get(), out);
}

} // namespace tavra
