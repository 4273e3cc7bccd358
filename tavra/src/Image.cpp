/*
 * Keeps one decoded bitmap and the texture made from it. Loads decode into a bitmap that the image
 * then owns, while compressed files and desktop captures yield a texture directly. Edits either
 * change the bitmap in place or swap in a new one through ReplaceBitmap, and both ways drop the
 * cached texture. GetTexture uploads again on the next request, so an edit costs no upload until
 * the texture is wanted.
 */
#include "tavra/include/Image.h"

#include "tavra/include/CompressedTexture.h"
#include "tavra/src/DesktopCapture.h"
#include "tavra/src/HostPath.h"
#include "tavra/src/PictureLoader.h"
#include "tavra/src/TextureUpload.h"
#include "platform/imaging/FreeImageLibrary.h"

#include <EGL/egl.h>
#include <GLES/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>

namespace tavra {

namespace {

// Lets a half-built bitmap be freed on an early return; release() hands it on once it is complete.
struct BitmapDeleter {
    void operator()(FIBITMAP *bitmap) const { ImageLibrary().Unload(bitmap); }
};
using BitmapPtr = std::unique_ptr<FIBITMAP, BitmapDeleter>;

bool ValidFilter(Image::ScaleFilter filter) { return filter >= Image::FilterBox && filter <= Image::FilterLanczos3; }

FREE_IMAGE_FILTER LibraryFilter(Image::ScaleFilter filter)
{
    switch (filter) {
    case Image::FilterBox: return FILTER_BOX;
    case Image::FilterBicubic: return FILTER_BICUBIC;
    case Image::FilterBilinear: return FILTER_BILINEAR;
    case Image::FilterBSpline: return FILTER_BSPLINE;
    case Image::FilterCatmullRom: return FILTER_CATMULLROM;
    case Image::FilterLanczos3: return FILTER_LANCZOS3;
    }
    // Reached only for a value outside the enum, which the public Rescale has already turned away
    // through ValidFilter.
    return FILTER_BILINEAR;
}

} // namespace

Image::~Image() { Clear(); }

void Image::Clear()
{
    ReplaceBitmap(nullptr);
}

// Takes ownership of the new bitmap; null leaves the image empty. The comparison keeps a bitmap
// that is already held from being freed and then stored again. The texture goes too, since it
// shows the old pixels.
void Image::ReplaceBitmap(FIBITMAP *bitmap)
{
    if (m_bitmap && m_bitmap != bitmap)
        ImageLibrary().Unload(m_bitmap);
    m_bitmap = bitmap;
    m_texture.reset();
}

// Copies the highest set bit of n - 1 into every lower bit, then adds one: 100 gives 99, which
// fills to 127 and becomes 128. Subtracting first keeps exact powers as they are, so 64 gives 63
// and then 64. Zero wraps round and comes back as 0.
int Image::NextPowerTwo(int n)
{
    unsigned v = unsigned(n) - 1;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return int(v + 1);
}

// A side above the cap is cut to the cap before any rounding up.
int Image::TextureSide(int side) { return side <= kMaxTextureSide ? NextPowerTwo(side) : kMaxTextureSide; }

int Image::GetWidth() const { return m_bitmap ? int(ImageLibrary().GetWidth(m_bitmap)) : 0; }
int Image::GetHeight() const { return m_bitmap ? int(ImageLibrary().GetHeight(m_bitmap)) : 0; }
int Image::GetDepth() const { return m_bitmap ? int(ImageLibrary().GetBPP(m_bitmap)) : 0; }

int Image::MaxImageSide()
{
    int side = kMaxImageSide;
    // GL can be asked for its limit only while a context is current. Without one, or when the
    // query leaves zero, the fixed limit stands alone; the driver can lower it but not raise it.
    if (eglGetCurrentContext() != EGL_NO_CONTEXT) {
        GLint largest = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
        if (largest > 0)
            side = std::min(side, int(largest));
    }
    return side;
}

bool Image::LoadFile(const Bstrlib::BString &path)
{
    const std::string hostPath = HostPath(path);
    // The extension decides first, and the file's leading bytes are read only when it says
    // nothing.
    std::optional<ImageType> format = ImageFormatFromFileName(path.view());
    if (!format)
        format = ImageFormatFromFile(hostPath);
    if (!format)
        return false;
    // Past this point the old picture is gone, so a failed decode leaves the image empty; an
    // unrecognised format returned earlier and kept it.
    Clear();
    return LoadFile_Internal(*format, hostPath.c_str());
}

bool Image::LoadFile_Internal(ImageType format, const char *hostPath)
{
    // Compressed texture files are uploaded by their own loader, not decoded here.
    if (format == ImageType::CompressedTexture) {
        // There is only a texture here and no bitmap to edit.
        m_canModify = false;
        return PictureLoader::Readable(hostPath) && CompressedTexture::LoadFile(hostPath, m_texture) && m_texture;
    }
    return TakeBitmap(PictureLoader::FromFile(format, hostPath));
}

bool Image::LoadMemory(unsigned char *data, unsigned long size)
{
    // The library counts stream bytes in a DWORD, so a larger size would be cut short.
    if (!data || size == 0 || size > std::numeric_limits<DWORD>::max())
        return false;
    const std::optional<ImageType> format = ImageFormatFromMemory(data, size);
    if (!format)
        return false;
    Clear();
    if (*format == ImageType::CompressedTexture) {
        m_canModify = false;
        return CompressedTexture::LoadMemory(data, size, m_texture) && m_texture;
    }
    return TakeBitmap(PictureLoader::FromMemory(*format, data, size, "an image in memory"));
}

// Takes ownership of a decoded bitmap. Null changes nothing here, though the loaders have already
// cleared the image by then.
bool Image::TakeBitmap(FIBITMAP *bitmap)
{
    if (!bitmap)
        return false;
    ReplaceBitmap(bitmap);
    m_canModify = true;
    return true;
}

bool Image::LoadMemory(unsigned char *pixels, int width, int height, int bitsPerPixel)
{
    if (!pixels || width <= 0 || height <= 0)
        return false;
    // The library accepts other depths but cannot lay out or convert them.
    switch (bitsPerPixel) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return false;
    }
    Clear();
    FIBITMAP *bitmap = ImageLibrary().Allocate(width, height, bitsPerPixel, 0, 0, 0);
    if (!bitmap)
        return false;
    const unsigned pitch = ImageLibrary().GetPitch(bitmap);
    for (int row = 0; row < height; ++row)
        std::memcpy(ImageLibrary().GetScanLine(bitmap, row), pixels + std::size_t(row) * pitch, pitch);
    ReplaceBitmap(bitmap);
    m_canModify = true;
    return true;
}

// On success the caller owns a malloc'ed block and must release it with free. On failure neither
// output is written.
bool Image::SaveMemory(unsigned char **data, unsigned long *size, ImageType type) const
{
    if (!data || !size || !m_bitmap)
        return false;
    const FREE_IMAGE_FORMAT library = ToFreeImageFormat(type);
    // A compressed texture has no library format to save as, so it ends here.
    if (library == FIF_UNKNOWN)
        return false;
    FIMEMORY *memory = ImageLibrary().OpenMemory(nullptr, 0);
    if (!memory)
        return false;
    bool saved = false;
    BYTE *bytes = nullptr;
    DWORD count = 0;
    if (ImageLibrary().SaveToMemory(library, m_bitmap, memory, 0) &&
        ImageLibrary().AcquireMemory(memory, &bytes, &count) && count > 0) {
        // The acquired bytes belong to the stream and vanish with CloseMemory, hence the copy
        // before closing.
        auto *copy = static_cast<unsigned char *>(std::malloc(count));
        if (copy) {
            std::memcpy(copy, bytes, count);
            *data = copy;
            *size = count;
            saved = true;
        }
    }
    ImageLibrary().CloseMemory(memory);
    return saved;
}

bool Image::FlipHorizontal()
{
    if (!Modifiable() || !ImageLibrary().FlipHorizontal(m_bitmap))
        return false;
    // The flip works in place, so ReplaceBitmap is not involved and the stale texture has to be
    // dropped by hand.
    m_texture.reset();
    return true;
}

bool Image::FlipVertical()
{
    if (!Modifiable() || !ImageLibrary().FlipVertical(m_bitmap))
        return false;
    m_texture.reset();
    return true;
}

bool Image::Rescale(int width, int height, ScaleFilter filter)
{
    if (!Modifiable() || width <= 0 || height <= 0 || !ValidFilter(filter))
        return false;
    // The library returns a new bitmap, so on failure the old one is still held and unchanged.
    FIBITMAP *scaled = ImageLibrary().Rescale(m_bitmap, width, height, LibraryFilter(filter));
    if (!scaled)
        return false;
    ReplaceBitmap(scaled);
    return true;
}

// Fits the picture into a square of the given size, keeping its proportions, with bilinear
// sampling. The longer side becomes size and the other is rounded: 400 x 300 at size 100 gives 100
// x 75. A picture smaller than the square both ways is not enlarged.
bool Image::Rescale(int size, ScaleFilter)
{
    if (!Modifiable() || size < 1)
        return false;
    const int width = GetWidth(), height = GetHeight();
    FIBITMAP *result = nullptr;
    if (width < size && height < size) {
        result = ImageLibrary().Clone(m_bitmap);
    } else {
        int newWidth = size, newHeight = size;
        // The floor of 1 matters for thin pictures: 1000 x 1 at size 100 rounds to a height of 0,
        // which is no valid bitmap.
        if (width > height)
            newHeight = std::max(1, int(double(height) * size / width + 0.5));
        else if (height > width)
            newWidth = std::max(1, int(double(width) * size / height + 0.5));
        result = ImageLibrary().Rescale(m_bitmap, newWidth, newHeight, FILTER_BILINEAR);
    }
    if (!result)
        return false;
    ReplaceBitmap(result);
    return true;
}

bool Image::Crop(int left, int top, int right, int bottom)
{
    if (!Modifiable())
        return false;
    FIBITMAP *cropped = ImageLibrary().Copy(m_bitmap, left, top, right, bottom);
    if (!cropped)
        return false;
    ReplaceBitmap(cropped);
    return true;
}

// Pads rather than stretches: below the cap, 100 x 60 becomes 128 x 64 with the picture in the top
// left corner. An empty image has sides of 0, which stay 0, so it returns true before the bitmap
// is touched.
bool Image::ResizeForTexture()
{
    const int width = GetWidth(), height = GetHeight();
    const int newWidth = TextureSide(width), newHeight = TextureSide(height);
    if (newWidth == width && newHeight == height)
        return true;
    // Depth and colour masks are taken from the source so that both bitmaps share one pixel layout
    // for the paste.
    BitmapPtr padded(ImageLibrary().Allocate(newWidth, newHeight, ImageLibrary().GetBPP(m_bitmap),
                                        ImageLibrary().GetRedMask(m_bitmap), ImageLibrary().GetGreenMask(m_bitmap),
                                        ImageLibrary().GetBlueMask(m_bitmap)));
    if (!padded)
        return false;
    // Palette pixels are only indices; without the same palette they would show other colours.
    const unsigned colours = ImageLibrary().GetColorsUsed(m_bitmap);
    if (colours > 0 && ImageLibrary().GetPalette(padded.get()) && ImageLibrary().GetPalette(m_bitmap))
        std::memcpy(ImageLibrary().GetPalette(padded.get()), ImageLibrary().GetPalette(m_bitmap),
                    colours * sizeof(RGBQUAD));
    // An alpha above 255 makes the library copy the pixels instead of blending them.
    if (!ImageLibrary().Paste(padded.get(), m_bitmap, 0, 0, 256))
        return false;
    ReplaceBitmap(padded.release());
    return true;
}

// Reaches the same sides as ResizeForTexture, but by stretching the picture over them.
bool Image::RescaleForTexture()
{
    const int width = GetWidth(), height = GetHeight();
    const int newWidth = TextureSide(width), newHeight = TextureSide(height);
    if (newWidth == width && newHeight == height)
        return true;
    return Rescale(newWidth, newHeight, FilterBilinear);
}

// Uploads once and then shares that texture until the pixels change. On failure out is left as it
// was.
bool Image::GetTexture(SPTextureResource &out)
{
    if (m_texture) {
        out = m_texture;
        return true;
    }
    SPTextureResource texture;
    if (!TextureUpload::FromPicture(m_bitmap, texture))
        return false;
    m_texture = texture;
    out = std::move(texture);
    return true;
}

bool Image::CreateDitheredTexture(const unsigned char *top, std::ptrdiff_t stride, int width, int height, int depth,
                                  SPTextureResource &out)
{
    if (depth != 24 && depth != 32)
        return false;
    // Depth becomes bytes per pixel, 24 giving 3 and 32 giving 4; the flag is set just for the
    // four-byte case.
    return TextureUpload::Dithered(top, stride, width, height, depth / 8, depth == 32, out);
}

SPTextureResource Image::ScriptGetTexture()
{
    SPTextureResource texture;
    GetTexture(texture);
    return texture;
}

bool Image::CreateTexture(GLint internalFormat, GLsizei width, GLsizei height, GLenum format, GLenum type,
                          const void *pixels, SPTextureResource &out)
{
    return TextureUpload::Create(internalFormat, width, height, format, type, pixels, out);
}

bool Image::CreateTexture(GLint internalFormat, GLenum format, GLenum type, FIBITMAP *bitmap,
                          SPTextureResource &out)
{
    return TextureUpload::FromBitmapRows(internalFormat, format, type, bitmap, out);
}

bool Image::LoadFromDesktop(const RectF &rect)
{
    // Captured into a local first, so a failed capture leaves the current picture and texture
    // alone.
    SPTextureResource texture;
    if (!DesktopCapture::Capture(rect, texture))
        return false;
    m_texture = std::move(texture);
    m_canModify = false;
    return true;
}

} // namespace tavra
