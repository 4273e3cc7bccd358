#include "tavra/include/Image.h"

#include "tavra/include/CompressedTexture.h"
#include "tavra/include/Debug.h"
#include "tavra/include/GLESStage.h"
#include "tavra/src/HostPath.h"
#include "platform/fs/HostFile.h"
#include "platform/imaging/FreeImageLibrary.h"
#include "platform/imaging/FreeImageTarget.h"
#include "platform/imaging/PictureDecoder.h"

#include <EGL/egl.h>
#include <GLES/gl.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <unordered_map>
#include <vector>


namespace tavra {

namespace {

// Ordered-dither thresholds, one 16 x 16 matrix per channel, each a
// permutation of 0..255. The first rows are fixed; the remaining values are
// laid out in the order of a recursive (Bayer) matrix so that they spread evenly.
using DitherMatrix = std::array<std::uint8_t, 256>;

constexpr std::uint8_t kDitherFirstRows[3][16] = {
    {192, 11, 183, 125, 26, 145, 44, 244, 8, 168, 139, 38, 174, 27, 141, 43},
    {184, 63, 169, 99, 204, 70, 111, 179, 62, 231, 101, 206, 132, 85, 237, 109},
    {23, 233, 121, 159, 89, 149, 46, 82, 157, 122, 24, 150, 52, 226, 61, 143},
};

constexpr int BayerRank(int x, int y)
{
    constexpr int quadrant[2][2] = {{0, 2}, {3, 1}};
    int rank = 0;
    for (int bit = 0; bit < 4; ++bit)
        rank = (rank << 2) | quadrant[(y >> bit) & 1][(x >> bit) & 1];
    return rank;
}

constexpr DitherMatrix MakeDitherMatrix(int channel)
{
    DitherMatrix matrix{};
    bool used[256] = {};
    for (int x = 0; x < 16; ++x) {
        matrix[x] = kDitherFirstRows[channel][x];
        used[matrix[x]] = true;
    }
    std::array<std::uint8_t, 240> rest{};
    int count = 0;
    for (int value = 0; value < 256; ++value)
        if (!used[value])
            rest[count++] = std::uint8_t(value);
    // The cells of rows 1..15, ordered by rank; each channel reads the base
    // pattern in another orientation so that the channels do not move together.
    std::array<int, 240> cells{};
    for (int i = 0; i < 240; ++i)
        cells[i] = 16 + i;
    auto rank = [channel](int cell) {
        const int x = cell & 15, y = cell >> 4;
        return channel == 0 ? BayerRank(x, y) : channel == 1 ? BayerRank(y, x) : BayerRank(15 - x, y);
    };
    std::sort(cells.begin(), cells.end(), [&](int a, int b) { return rank(a) < rank(b); });
    for (int i = 0; i < 240; ++i)
        matrix[cells[i]] = rest[i];
    return matrix;
}

constexpr bool IsPermutation(const DitherMatrix &matrix)
{
    bool seen[256] = {};
    for (std::uint8_t value : matrix) {
        if (seen[value])
            return false;
        seen[value] = true;
    }
    return true;
}

constexpr std::array<DitherMatrix, 3> kDither = {MakeDitherMatrix(0), MakeDitherMatrix(1), MakeDitherMatrix(2)};
static_assert(IsPermutation(kDither[0]) && IsPermutation(kDither[1]) && IsPermutation(kDither[2]));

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
    return FILTER_BILINEAR;
}

// Reduces 24- or 32-bit pixels in the library's channel order to 16 bits with
// ordered dithering, top row first: 5-6-5 from 24 bits, 4-4-4-4 from 32. `top` is
// the picture's top row and `stride` the step to the row below it (negative for
// the library's bottom-up rows); rows of the result are padded to 4 bytes.
void DitherTo16(const std::uint8_t *top, std::ptrdiff_t stride, int width, int height, int depth,
                std::vector<std::uint16_t> &target)
{
    const std::size_t pitch = (std::size_t(width) + 1) / 2 * 2;
    target.resize(pitch * std::size_t(height));
    const int step = depth / 8;
    for (int row = 0; row < height; ++row) {
        const int y = height - 1 - row;
        const std::uint8_t *in = top + std::ptrdiff_t(row) * stride;
        std::uint16_t *out = &target[std::size_t(row) * pitch];
        const std::uint8_t *t0 = &kDither[0][(y & 15) * 16];
        const std::uint8_t *t1 = &kDither[1][(y & 15) * 16];
        const std::uint8_t *t2 = &kDither[2][(y & 15) * 16];
        if (depth == 24) {
            for (int x = 0; x < width; ++x, in += step) {
                const int column = (width - 1 - x) & 15;
                const unsigned blue = std::min(31u, unsigned(in[FI_RGBA_BLUE] + t0[column] / 32) >> 3);
                const unsigned green = std::min(63u, unsigned(in[FI_RGBA_GREEN] + t1[column] / 64) >> 2);
                const unsigned red = std::min(31u, unsigned(in[FI_RGBA_RED] + t2[column] / 32) >> 3);
                out[x] = std::uint16_t(red << 11 | green << 5 | blue);
            }
        } else {
            for (int x = 0; x < width; ++x, in += step) {
                const int column = (width - 1 - x) & 15;
                const unsigned blue = std::min(15u, unsigned(in[FI_RGBA_BLUE] + t0[column] / 16) >> 4);
                const unsigned green = std::min(15u, unsigned(in[FI_RGBA_GREEN] + t1[column] / 16) >> 4);
                const unsigned red = std::min(15u, unsigned(in[FI_RGBA_RED] + t2[column] / 16) >> 4);
                const unsigned alpha = std::min(15u, unsigned(in[FI_RGBA_ALPHA] + t0[column] / 16) >> 4);
                out[x] = std::uint16_t(red << 12 | green << 8 | blue << 4 | alpha);
            }
        }
    }
}

// The size of the current GL draw surface, which stands for the screen.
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

Image::~Image() { Clear(); }

void Image::Clear()
{
    ReplaceBitmap(nullptr);
}

void Image::ReplaceBitmap(FIBITMAP *bitmap)
{
    if (m_bitmap && m_bitmap != bitmap)
        ImageLibrary().Unload(m_bitmap);
    m_bitmap = bitmap;
    m_texture.reset();
}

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

int Image::TextureSide(int side) { return side <= kMaxTextureSide ? NextPowerTwo(side) : kMaxTextureSide; }

int Image::GetWidth() const { return m_bitmap ? int(ImageLibrary().GetWidth(m_bitmap)) : 0; }
int Image::GetHeight() const { return m_bitmap ? int(ImageLibrary().GetHeight(m_bitmap)) : 0; }
int Image::GetDepth() const { return m_bitmap ? int(ImageLibrary().GetBPP(m_bitmap)) : 0; }

int Image::MaxImageSide()
{
    int side = kMaxImageSide;
    if (eglGetCurrentContext() != EGL_NO_CONTEXT) {
        GLint largest = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
        if (largest > 0)
            side = std::min(side, int(largest));
    }
    return side;
}

namespace {

// Whether the declared size may be decoded; traces the refusal.
bool SizeAccepted(bool read, int width, int height, const char *what)
{
    if (!read) {
        Debug::Trace("Image: the size of %s cannot be read\n", what);
        return false;
    }
    const int largest = Image::MaxImageSide();
    if (width > largest || height > largest) {
        Debug::Trace("Image: %s declares %d x %d pixels, more than %d on a side\n", what, width, height, largest);
        return false;
    }
    return true;
}

} // namespace

namespace {

namespace imaging = platform::imaging;

// An encoded picture file is read whole only below this (a BMP of the largest
// sides, with room to spare); its header is looked at first.
constexpr std::size_t kMaxFileBytes = 80u << 20;
constexpr std::size_t kHeadBytes = 64u << 10;
// A side no picture has: a header declaring one is taken as unreadable, as the
// readers' own default limits take it.
constexpr std::uint32_t kMaxReadableSide = 1000000;

// The formats decoded by the platform's picture decoder rather than the image
// library's own codecs, which have had no fixes for years and corrupted the heap
// on a damaged JPEG. Icons stay with the library (their directory is checked
// first); compressed textures never meet a decoder.
bool DecodedByPlatform(Image::ImageType format)
{
    return format == Image::ImageType::JPEG || format == Image::ImageType::PNG || format == Image::ImageType::GIF ||
           format == Image::ImageType::BMP;
}

imaging::PictureFormat PictureFormatOf(Image::ImageType format)
{
    switch (format) {
    case Image::ImageType::JPEG: return imaging::PictureFormat::Jpeg;
    case Image::ImageType::PNG: return imaging::PictureFormat::Png;
    case Image::ImageType::GIF: return imaging::PictureFormat::Gif;
    case Image::ImageType::BMP: return imaging::PictureFormat::Bmp;
    default: return imaging::PictureFormat::Unknown;
    }
}

// Whether the picture keeps its colours in a palette of its own (a GIF, a PNG of
// colour type 3, a BMP of 8 bits or fewer): it is kept as 8 bits, as it was held.
bool HeldInPalette(const unsigned char *data, std::size_t size, imaging::PictureFormat format)
{
    switch (format) {
    case imaging::PictureFormat::Gif: return true;
    case imaging::PictureFormat::Png: return size > 25 && data[25] == 3;
    case imaging::PictureFormat::Bmp: return size > 29 && (unsigned(data[28]) | unsigned(data[29]) << 8) <= 8;
    default: return false;
    }
}

std::uint32_t Le32At(const unsigned char *p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// A BMP of 32 bits whose header names no alpha keeps its fourth byte as alpha, as
// the engine's pictures always have (the launcher draws icons with a transparent
// frame that way). The decoder's checks have passed: the header and rows are there.
void KeepBmpFourthByte(const unsigned char *data, std::size_t size, imaging::FreeImageTarget &target,
                       std::uint32_t width, std::uint32_t height)
{
    if (size < 54 || data[28] != 32 || data[29] != 0)
        return;
    const std::uint32_t infoSize = Le32At(data + 14), compression = Le32At(data + 30);
    if (compression != 0 && compression != 3)
        return;
    if (compression == 3) {
        const std::size_t masksAt = 14 + 40;
        if (size < masksAt + 12)
            return;
        const std::uint32_t colours = Le32At(data + masksAt) | Le32At(data + masksAt + 4) | Le32At(data + masksAt + 8);
        if (colours & 0xFF000000u)
            return;
    }
    if (infoSize >= 56 && size >= 14 + 56 && Le32At(data + 14 + 52) != 0)
        return; // the reader took its alpha from the mask
    const bool topDown = std::int32_t(Le32At(data + 22)) < 0;
    const std::uint64_t pixelsAt = Le32At(data + 10), stride = std::uint64_t(width) * 4;
    if (pixelsAt > size || (size - pixelsAt) / stride < height)
        return;
    for (std::uint32_t y = 0; y < height; ++y) {
        const unsigned char *in = data + pixelsAt + stride * (topDown ? y : height - 1 - y);
        std::uint8_t *out = target.Row(y);
        for (std::uint32_t x = 0; x < width; ++x)
            out[x * 4 + 3] = in[x * 4 + 3];
    }
}

// The 24- or 32-bit bitmap as 8 bits with a palette of its colours, and their
// alpha as its transparency table; the bitmap itself when it has more than 256.
FIBITMAP *ToPalette(FIBITMAP *bitmap)
{
    const platform::imaging::FreeImageLibrary &library = ImageLibrary();
    const unsigned bits = library.GetBPP(bitmap);
    const int step = int(bits / 8);
    const int width = int(library.GetWidth(bitmap)), height = int(library.GetHeight(bitmap));
    std::vector<std::uint32_t> colours;
    auto colourAt = [&](const BYTE *p) {
        return std::uint32_t(p[FI_RGBA_BLUE]) | std::uint32_t(p[FI_RGBA_GREEN]) << 8 |
               std::uint32_t(p[FI_RGBA_RED]) << 16 | std::uint32_t(bits == 32 ? p[FI_RGBA_ALPHA] : 0xFF) << 24;
    };
    BitmapPtr indexed(library.Allocate(width, height, 8, 0, 0, 0));
    if (!indexed)
        return bitmap;
    std::unordered_map<std::uint32_t, BYTE> index;
    index.reserve(256);
    for (int y = 0; y < height; ++y) {
        const BYTE *in = library.GetScanLine(bitmap, y);
        BYTE *out = library.GetScanLine(indexed.get(), y);
        for (int x = 0; x < width; ++x, in += step) {
            const std::uint32_t colour = colourAt(in);
            auto at = index.find(colour);
            if (at == index.end()) {
                if (colours.size() == 256)
                    return bitmap;
                at = index.emplace(colour, BYTE(colours.size())).first;
                colours.push_back(colour);
            }
            out[x] = at->second;
        }
    }
    RGBQUAD *palette = library.GetPalette(indexed.get());
    BYTE alpha[256];
    bool transparent = false;
    for (std::size_t i = 0; i < colours.size(); ++i) {
        palette[i] = RGBQUAD{BYTE(colours[i]), BYTE(colours[i] >> 8), BYTE(colours[i] >> 16), 0};
        alpha[i] = BYTE(colours[i] >> 24);
        transparent = transparent || alpha[i] != 0xFF;
    }
    if (transparent)
        library.SetTransparencyTable(indexed.get(), alpha, int(colours.size()));
    library.Unload(bitmap);
    return indexed.release();
}

enum class HeaderVerdict { Fits, TooLarge, Unreadable };

// What the picture's header says of its sides, traced when it is refused; an
// unreadable header is traced only when `whole` (the start of a file may just
// be too short).
HeaderVerdict JudgeHeader(Image::ImageType format, const unsigned char *data, std::size_t size, const char *what,
                          bool whole)
{
    imaging::PictureHeader header;
    if (imaging::PictureDecoder::ReadHeader(data, size, header) != imaging::DecodeStatus::Ok ||
        header.format != PictureFormatOf(format) || header.width > kMaxReadableSide ||
        header.height > kMaxReadableSide) {
        if (whole)
            Debug::Trace("Image: the header of %s cannot be read\n", what);
        return HeaderVerdict::Unreadable;
    }
    std::uint32_t width = header.width, height = header.height;
    if (format == Image::ImageType::GIF) {
        // The first frame may be larger than the screen it is shown on.
        FIMEMORY *memory = ImageLibrary().OpenMemory(const_cast<BYTE *>(data), DWORD(size));
        int w = 0, h = 0;
        if (memory && ReadDeclaredSize(FIF_GIF, memory, w, h) && w > 0 && h > 0) {
            width = std::max(width, std::uint32_t(w));
            height = std::max(height, std::uint32_t(h));
        }
        if (memory)
            ImageLibrary().CloseMemory(memory);
    }
    const int largest = Image::MaxImageSide();
    if (width > std::uint32_t(largest) || height > std::uint32_t(largest)) {
        Debug::Trace("Image: %s declares %u x %u pixels, more than %d on a side\n", what, width, height, largest);
        return HeaderVerdict::TooLarge;
    }
    return HeaderVerdict::Fits;
}

// A bitmap of the picture, or null: its header is read and its sides judged
// before a pixel is decoded, and the decoder never reads past the bytes.
FIBITMAP *DecodePicture(Image::ImageType format, const unsigned char *data, std::size_t size, const char *what)
{
    if (JudgeHeader(format, data, size, what, true) != HeaderVerdict::Fits)
        return nullptr;
    const int largest = Image::MaxImageSide();
    imaging::PictureHeader header;
    imaging::DecodeLimits limits;
    limits.maxSide = std::uint32_t(largest);
    limits.maxPixels = std::uint64_t(largest) * std::uint64_t(largest);
    imaging::FreeImageTarget target;
    try {
        if (imaging::PictureDecoder::Decode(data, size, limits, target, header) != imaging::DecodeStatus::Ok)
            return nullptr;
        if (header.format == imaging::PictureFormat::Bmp)
            KeepBmpFourthByte(data, size, target, header.width, header.height);
        if (!target.DropOpaqueAlpha())
            return nullptr;
        FIBITMAP *bitmap = target.Release();
        return HeldInPalette(data, size, header.format) ? ToPalette(bitmap) : bitmap;
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

// A file that can be read at all: a regular file, looked at without waiting on a
// FIFO or a device.
bool RegularFile(const std::string &hostPath)
{
    const platform::fs::FileRefusal why = platform::fs::CheckReadable(hostPath);
    if (why != platform::fs::FileRefusal::None) {
        Debug::Trace("Image: %s is refused: %s\n", hostPath.c_str(), platform::fs::Describe(why));
        return false;
    }
    return true;
}

} // namespace

bool Image::LoadFile(const Bstrlib::BString &path)
{
    const std::string hostPath = HostPath(path);
    std::optional<ImageType> format = ImageFormatFromFileName(path.view());
    if (!format)
        format = ImageFormatFromFile(hostPath);
    if (!format)
        return false;
    Clear();
    return LoadFile_Internal(*format, hostPath.c_str());
}

bool Image::LoadFile_Internal(ImageType format, const char *hostPath)
{
    if (!RegularFile(hostPath))
        return false;
    if (DecodedByPlatform(format)) {
        std::string bytes;
        // The header first: a picture too large is refused without reading it all.
        if (platform::fs::ReadFileStart(hostPath, kHeadBytes, bytes) != platform::fs::FileRefusal::None)
            return false;
        if (JudgeHeader(format, reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), hostPath,
                        false) == HeaderVerdict::TooLarge)
            return false;
        const platform::fs::FileRefusal refusal = platform::fs::ReadWholeFile(hostPath, kMaxFileBytes, bytes);
        if (refusal != platform::fs::FileRefusal::None) {
            Debug::Trace("Image: %s is refused: %s\n", hostPath, platform::fs::Describe(refusal));
            return false;
        }
        FIBITMAP *bitmap = DecodePicture(format, reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(),
                                          hostPath);
        if (!bitmap)
            return false;
        ReplaceBitmap(bitmap);
        m_canModify = true;
        return true;
    }
    // Compressed texture files are uploaded by their own loader, not decoded here.
    if (format == ImageType::CompressedTexture) {
        m_canModify = false;
        return CompressedTexture::LoadFile(hostPath, m_texture) && m_texture;
    }
    int width = 0, height = 0;
    const bool read = ReadDeclaredSize(ToFreeImageFormat(format), hostPath, width, height);
    if (!SizeAccepted(read, width, height, hostPath))
        return false;
    try {
        FIBITMAP *bitmap = ImageLibrary().Load(ToFreeImageFormat(format), hostPath, 0);
        if (!bitmap)
            return false;
        ReplaceBitmap(bitmap);
        m_canModify = true;
        return true;
    } catch (const std::bad_alloc &) {
        return false;
    }
}

bool Image::LoadMemory(unsigned char *data, unsigned long size)
{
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
    if (DecodedByPlatform(*format)) {
        FIBITMAP *bitmap = DecodePicture(*format, data, size, "an image in memory");
        if (!bitmap)
            return false;
        ReplaceBitmap(bitmap);
        m_canModify = true;
        return true;
    }
    FIMEMORY *memory = ImageLibrary().OpenMemory(data, DWORD(size));
    if (!memory)
        return false;
    const bool loaded = LoadMemory_Internal(*format, memory);
    ImageLibrary().CloseMemory(memory);
    return loaded;
}

bool Image::LoadMemory_Internal(ImageType format, FIMEMORY *memory)
{
    int width = 0, height = 0;
    const bool read = ReadDeclaredSize(ToFreeImageFormat(format), memory, width, height);
    if (!SizeAccepted(read, width, height, "an image in memory"))
        return false;
    try {
        FIBITMAP *bitmap = ImageLibrary().LoadFromMemory(ToFreeImageFormat(format), memory, 0);
        if (!bitmap)
            return false;
        ReplaceBitmap(bitmap);
        m_canModify = true;
        return true;
    } catch (const std::bad_alloc &) {
        return false;
    }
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

bool Image::SaveMemory(unsigned char **data, unsigned long *size, ImageType type) const
{
    if (!data || !size || !m_bitmap)
        return false;
    const FREE_IMAGE_FORMAT library = ToFreeImageFormat(type);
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
    FIBITMAP *scaled = ImageLibrary().Rescale(m_bitmap, width, height, LibraryFilter(filter));
    if (!scaled)
        return false;
    ReplaceBitmap(scaled);
    return true;
}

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

bool Image::ResizeForTexture()
{
    const int width = GetWidth(), height = GetHeight();
    const int newWidth = TextureSide(width), newHeight = TextureSide(height);
    if (newWidth == width && newHeight == height)
        return true;
    BitmapPtr padded(ImageLibrary().Allocate(newWidth, newHeight, ImageLibrary().GetBPP(m_bitmap),
                                        ImageLibrary().GetRedMask(m_bitmap), ImageLibrary().GetGreenMask(m_bitmap),
                                        ImageLibrary().GetBlueMask(m_bitmap)));
    if (!padded)
        return false;
    const unsigned colours = ImageLibrary().GetColorsUsed(m_bitmap);
    if (colours > 0 && ImageLibrary().GetPalette(padded.get()) && ImageLibrary().GetPalette(m_bitmap))
        std::memcpy(ImageLibrary().GetPalette(padded.get()), ImageLibrary().GetPalette(m_bitmap),
                    colours * sizeof(RGBQUAD));
    if (!ImageLibrary().Paste(padded.get(), m_bitmap, 0, 0, 256))
        return false;
    ReplaceBitmap(padded.release());
    return true;
}

bool Image::RescaleForTexture()
{
    const int width = GetWidth(), height = GetHeight();
    const int newWidth = TextureSide(width), newHeight = TextureSide(height);
    if (newWidth == width && newHeight == height)
        return true;
    return Rescale(newWidth, newHeight, FilterBilinear);
}

bool Image::GetTexture(SPTextureResource &out)
{
    if (m_texture) {
        out = m_texture;
        return true;
    }
    if (!m_bitmap)
        return false;
    FIBITMAP *working = m_bitmap;
    BitmapPtr scaled, converted;
    const int width = GetWidth(), height = GetHeight();
    const int textureWidth = TextureSide(width), textureHeight = TextureSide(height);
    if (textureWidth != width || textureHeight != height) {
        scaled.reset(ImageLibrary().Rescale(working, textureWidth, textureHeight, FILTER_BILINEAR));
        if (!scaled)
            return false;
        working = scaled.get();
    }
    const platform::imaging::FreeImageLibrary &library = ImageLibrary();
    const unsigned bits = library.GetBPP(working);
    if ((bits != 24 && bits != 32) || library.GetImageType(working) != FIT_BITMAP) {
        converted.reset(library.IsTransparent(working) ? library.ConvertTo32Bits(working)
                                                       : library.ConvertTo24Bits(working));
        if (!converted)
            return false;
        working = converted.get();
    }
    const int depth = int(library.GetBPP(working));
    const std::ptrdiff_t pitch = std::ptrdiff_t(library.GetPitch(working));
    const BYTE *top = library.GetScanLine(working, textureHeight - 1);
    SPTextureResource texture;
    if (!CreateDitheredTexture(top, -pitch, textureWidth, textureHeight, depth, texture))
        return false;
    m_texture = texture;
    out = std::move(texture);
    return true;
}

bool Image::CreateDitheredTexture(const unsigned char *top, std::ptrdiff_t stride, int width, int height, int depth,
                                  SPTextureResource &out)
{
    if (!top || width <= 0 || height <= 0 || (depth != 24 && depth != 32))
        return false;
    std::vector<std::uint16_t> reduced;
    try {
        DitherTo16(top, stride, width, height, depth, reduced);
    } catch (const std::bad_alloc &) {
        return false;
    }
    // Rows of the result are padded to 4 bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    return depth == 32
               ? CreateTexture(GL_RGBA, width, height, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, reduced.data(), out)
               : CreateTexture(GL_RGB, width, height, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, reduced.data(), out);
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
        glDeleteTextures(1, &name);
        return false;
    }
    glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    out = TextureResource::Create(name);
    return true;
}

bool Image::CreateTexture(GLint internalFormat, GLenum format, GLenum type, FIBITMAP *bitmap,
                          SPTextureResource &out)
{
    if (!bitmap)
        return false;
    // The library pads rows to 4 bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    const platform::imaging::FreeImageLibrary &library = ImageLibrary();
    return CreateTexture(internalFormat, GLsizei(library.GetWidth(bitmap)), GLsizei(library.GetHeight(bitmap)), format,
                         type, library.GetBits(bitmap), out);
}

bool Image::LoadFromDesktop(const RectF &rect)
{
    GLESStage::EnsureContext();
    int screenWidth = 0, screenHeight = 0;
    if (!CurrentSurfaceSize(screenWidth, screenHeight))
        return false;
    const std::int64_t x = rect.x.Raw(), y = rect.y.Raw();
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
    glReadPixels(left, screenHeight - bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    if (glGetError() != GL_NO_ERROR)
        return false;

    BitmapPtr captured(ImageLibrary().Allocate(width, height, 24, 0, 0, 0));
    if (!captured)
        return false;
    for (int row = 0; row < height; ++row) {
        const std::uint8_t *in = &pixels[std::size_t(height - 1 - row) * width * 4];
        BYTE *out = ImageLibrary().GetScanLine(captured.get(), row);
        for (int column = 0; column < width; ++column, in += 4, out += 3) {
            out[FI_RGBA_RED] = in[0];
            out[FI_RGBA_GREEN] = in[1];
            out[FI_RGBA_BLUE] = in[2];
        }
    }
    const int textureWidth = TextureSide(width), textureHeight = TextureSide(height);
    if (textureWidth != width || textureHeight != height) {
        captured.reset(ImageLibrary().Rescale(captured.get(), textureWidth, textureHeight, FILTER_BOX));
        if (!captured)
            return false;
    }
    BitmapPtr reduced(ImageLibrary().ConvertTo16Bits565(captured.get()));
    if (!reduced)
        return false;
    SPTextureResource texture;
    if (!CreateTexture(GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, reduced.get(), texture))
        return false;
    m_texture = std::move(texture);
    m_canModify = false;
    return true;
}

} // namespace tavra
