#include "platform/imagingkit/KitPicture.h"

#include <cstring>
#include <fstream>
#include <string>

#include "platform/fs/CePath.h"
#include "platform/imaging/FreeImageLibrary.h"
#include "platform/imaging/GifWalker.h"

namespace platform::imagingkit {

struct KitPicture::Bitmap {
    FIBITMAP *dib;
};

namespace {

int KitFormatOf(FREE_IMAGE_FORMAT fif)
{
    switch (fif) {
    case FIF_JPEG: return FORMAT_JPEG;
    case FIF_PNG: return FORMAT_PNG;
    case FIF_GIF: return FORMAT_GIF;
    case FIF_BMP: return FORMAT_BMP;
    default: return 0;
    }
}

// The decoders report through FreeImage's message hook; a bad picture is an
// ordinary result here, so the messages are dropped.
void Quiet(FREE_IMAGE_FORMAT, const char *) {}

void InstallQuiet()
{
    static const bool installed = [] {
        imaging::FreeImage().SetOutputMessage(&Quiet);
        return true;
    }();
    (void)installed;
}

bool ReadFile(std::u16string_view cePath, std::vector<std::uint8_t> &bytes)
{
    std::ifstream in(fs::HostPath(cePath), std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size <= 0 || size > (512LL << 20))
        return false;
    bytes.resize(static_cast<std::size_t>(size));
    in.seekg(0);
    return static_cast<bool>(in.read(reinterpret_cast<char *>(bytes.data()), size));
}

// Reads the header only and checks the size before pixels are decoded.
bool SizeAllowed(FIMEMORY *memory, FREE_IMAGE_FORMAT fif)
{
    FIBITMAP *header = imaging::FreeImage().LoadFromMemory(fif, memory, FIF_LOAD_NOPIXELS);
    if (!header)
        return false;
    const long long pixels =
        static_cast<long long>(imaging::FreeImage().GetWidth(header)) * imaging::FreeImage().GetHeight(header);
    imaging::FreeImage().Unload(header);
    imaging::FreeImage().SeekMemory(memory, 0, SEEK_SET);
    return pixels > 0 && pixels <= kMaxPixels;
}

// The GIF reader draws every frame into a picture the size of the logical screen
// without checking that the frame fits: a frame reaching past the screen would write
// past the picture. Answers whether the screen is of an allowed size and every frame
// lies inside it; a GIF cut inside a block or holding an unknown block is refused,
// one cut between blocks is read up to its end.
bool GifFramesInsideScreen(const std::uint8_t *data, std::size_t size)
{
    imaging::GifWalker walker(data, size);
    const std::uint32_t screenWidth = walker.ScreenWidth(), screenHeight = walker.ScreenHeight();
    // Playback allocates the whole screen, whatever size the first frame reports.
    if (screenWidth == 0 || screenHeight == 0 || static_cast<long long>(screenWidth) * screenHeight > kMaxPixels)
        return false;
    imaging::GifWalker::Frame frame;
    while (walker.NextFrame(frame)) {
        if (frame.left + frame.width > screenWidth || frame.top + frame.height > screenHeight)
            return false;
    }
    return walker.Stopped() == imaging::GifWalker::Stop::Trailer || walker.Stopped() == imaging::GifWalker::Stop::End;
}

FIBITMAP *Decode(const std::uint8_t *data, std::size_t size, int format, int flags, int &result)
{
    InstallQuiet();
    FIMEMORY *memory = imaging::FreeImage().OpenMemory(const_cast<BYTE *>(data), static_cast<DWORD>(size));
    if (!memory) {
        result = KIT_ERR_MEMORY;
        return nullptr;
    }
    FREE_IMAGE_FORMAT fif = imaging::FreeImage().GetFileTypeFromMemory(memory, 0);
    if (KitFormatOf(fif) == 0 || (format != 0 && KitFormatOf(fif) != format)) {
        imaging::FreeImage().CloseMemory(memory);
        result = KIT_ERR_FORMAT;
        return nullptr;
    }
    FIBITMAP *dib = nullptr;
    if (SizeAllowed(memory, fif) && (fif != FIF_GIF || GifFramesInsideScreen(data, size)))
        dib = imaging::FreeImage().LoadFromMemory(fif, memory, fif == FIF_GIF ? GIF_PLAYBACK : flags);
    imaging::FreeImage().CloseMemory(memory);
    if (!dib) {
        result = KIT_ERR_FORMAT;
        return nullptr;
    }
    FIBITMAP *rgb = imaging::FreeImage().ConvertTo24Bits(dib);
    imaging::FreeImage().Unload(dib);
    result = rgb ? KIT_OK : KIT_ERR_MEMORY;
    return rgb;
}

std::uint16_t Rgb565(BYTE r, BYTE g, BYTE b)
{
    return static_cast<std::uint16_t>(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3));
}

} // namespace

int DetectFormat(const std::uint8_t *data, std::size_t size, int &format)
{
    if (!data || size < 8)
        return KIT_ERR_FORMAT;
    InstallQuiet();
    FIMEMORY *memory = imaging::FreeImage().OpenMemory(const_cast<BYTE *>(data), static_cast<DWORD>(size));
    const int kit = memory ? KitFormatOf(imaging::FreeImage().GetFileTypeFromMemory(memory, 0)) : 0;
    if (memory)
        imaging::FreeImage().CloseMemory(memory);
    if (kit == 0)
        return KIT_ERR_FORMAT;
    format = kit;
    return KIT_OK;
}

int DetectFormat(std::u16string_view cePath, int &format)
{
    std::ifstream in(fs::HostPath(cePath), std::ios::binary);
    if (!in)
        return KIT_ERR_FILE;
    std::uint8_t head[64] = {};
    in.read(reinterpret_cast<char *>(head), sizeof(head));
    return DetectFormat(head, static_cast<std::size_t>(in.gcount()), format);
}

int ReadOrientation(std::u16string_view cePath, int &orientation)
{
    std::vector<std::uint8_t> bytes;
    if (!ReadFile(cePath, bytes))
        return KIT_ERR_FILE;
    InstallQuiet();
    FIMEMORY *memory = imaging::FreeImage().OpenMemory(bytes.data(), static_cast<DWORD>(bytes.size()));
    if (!memory)
        return KIT_ERR_MEMORY;
    const FREE_IMAGE_FORMAT fif = imaging::FreeImage().GetFileTypeFromMemory(memory, 0);
    FIBITMAP *header = KitFormatOf(fif) ? imaging::FreeImage().LoadFromMemory(fif, memory, FIF_LOAD_NOPIXELS) : nullptr;
    imaging::FreeImage().CloseMemory(memory);
    if (!header)
        return KIT_ERR_FORMAT;
    FITAG *tag = nullptr;
    int result = KIT_ERR_NOT_FOUND;
    if (imaging::FreeImage().GetMetadata(FIMD_EXIF_MAIN, header, "Orientation", &tag) && tag &&
        imaging::FreeImage().GetTagType(tag) == FIDT_SHORT && imaging::FreeImage().GetTagCount(tag) >= 1) {
        const auto value = *static_cast<const WORD *>(imaging::FreeImage().GetTagValue(tag));
        if (value >= 1 && value <= 8) {
            orientation = value;
            result = KIT_OK;
        }
    }
    imaging::FreeImage().Unload(header);
    return result;
}

std::unique_ptr<KitPicture> KitPicture::Adopt(void *dib, int &result)
{
    if (!dib)
        return nullptr;
    result = KIT_OK;
    return std::unique_ptr<KitPicture>(new KitPicture(new Bitmap{static_cast<FIBITMAP *>(dib)}));
}

KitPicture::~KitPicture()
{
    imaging::FreeImage().Unload(m_bitmap->dib);
    delete m_bitmap;
}

std::unique_ptr<KitPicture> KitPicture::FromMemory(const std::uint8_t *data, std::size_t size, int format, int &result)
{
    if (!data || size == 0) {
        result = KIT_ERR_ARGUMENT;
        return nullptr;
    }
    return Adopt(Decode(data, size, format, 0, result), result);
}

std::unique_ptr<KitPicture> KitPicture::FromFile(std::u16string_view cePath, int format, int &result)
{
    std::vector<std::uint8_t> bytes;
    if (!ReadFile(cePath, bytes)) {
        result = KIT_ERR_FILE;
        return nullptr;
    }
    return FromMemory(bytes.data(), bytes.size(), format, result);
}

std::unique_ptr<KitPicture> KitPicture::FromFileReduced(std::u16string_view cePath, int minSide, int &result)
{
    std::vector<std::uint8_t> bytes;
    if (!ReadFile(cePath, bytes)) {
        result = KIT_ERR_FILE;
        return nullptr;
    }
    if (minSide <= 0) {
        result = KIT_ERR_ARGUMENT;
        return nullptr;
    }
    // The JPEG decoder reduces while decoding when given the wanted size.
    FIBITMAP *dib = Decode(bytes.data(), bytes.size(), 0, minSide << 16, result);
    if (!dib)
        return nullptr;
    const double w = imaging::FreeImage().GetWidth(dib), h = imaging::FreeImage().GetHeight(dib);
    const double r = w / h;
    const int tw = r >= 1 ? static_cast<int>(minSide * r + 0.5) : minSide;
    const int th = r >= 1 ? minSide : static_cast<int>(minSide / r + 0.5);
    FIBITMAP *scaled = imaging::FreeImage().Rescale(dib, tw, th, FILTER_BILINEAR);
    imaging::FreeImage().Unload(dib);
    if (!scaled) {
        result = KIT_ERR_MEMORY;
        return nullptr;
    }
    return Adopt(scaled, result);
}

std::unique_ptr<KitPicture> KitPicture::FromPixels(const void *pixels, int width, int height, int stride,
                                                   int pixelFormat, int &result)
{
    const int bytesPerPixel = pixelFormat == PIXEL_RGB565 ? 2 : (pixelFormat == PIXEL_BGR888 ? 3 : 0);
    if (!pixels || width <= 0 || height <= 0 || bytesPerPixel == 0 || stride < width * bytesPerPixel ||
        static_cast<long long>(width) * height > kMaxPixels) {
        result = KIT_ERR_ARGUMENT;
        return nullptr;
    }
    FIBITMAP *dib = imaging::FreeImage().Allocate(width, height, 24, 0, 0, 0);
    if (!dib) {
        result = KIT_ERR_MEMORY;
        return nullptr;
    }
    for (int y = 0; y < height; ++y) {
        const auto *row = static_cast<const std::uint8_t *>(pixels) + static_cast<std::size_t>(y) * stride;
        BYTE *out = imaging::FreeImage().GetScanLine(dib, height - 1 - y);
        for (int x = 0; x < width; ++x, out += 3) {
            if (pixelFormat == PIXEL_RGB565) {
                std::uint16_t p;
                std::memcpy(&p, row + x * 2, 2);
                const BYTE r = static_cast<BYTE>((p >> 11) << 3), g = static_cast<BYTE>(((p >> 5) & 0x3F) << 2),
                           b = static_cast<BYTE>((p & 0x1F) << 3);
                out[FI_RGBA_RED] = r;
                out[FI_RGBA_GREEN] = g;
                out[FI_RGBA_BLUE] = b;
            } else {
                out[FI_RGBA_BLUE] = row[x * 3];
                out[FI_RGBA_GREEN] = row[x * 3 + 1];
                out[FI_RGBA_RED] = row[x * 3 + 2];
            }
        }
    }
    return Adopt(dib, result);
}

int KitPicture::Width() const { return static_cast<int>(imaging::FreeImage().GetWidth(m_bitmap->dib)); }
int KitPicture::Height() const { return static_cast<int>(imaging::FreeImage().GetHeight(m_bitmap->dib)); }

int KitPicture::Rotate(int code)
{
    double angle;
    switch (code) {
    case ROTATE_90: angle = -90; break; // FreeImage turns counter-clockwise
    case ROTATE_180: angle = 180; break;
    case ROTATE_270: angle = 90; break;
    default: return KIT_ERR_ARGUMENT;
    }
    FIBITMAP *turned = imaging::FreeImage().Rotate(m_bitmap->dib, angle, nullptr);
    if (!turned)
        return KIT_ERR_MEMORY;
    imaging::FreeImage().Unload(m_bitmap->dib);
    m_bitmap->dib = turned;
    return KIT_OK;
}

int KitPicture::Crop(int x, int y, int width, int height)
{
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > Width() || y + height > Height())
        return KIT_ERR_ARGUMENT;
    FIBITMAP *cropped = imaging::FreeImage().Copy(m_bitmap->dib, x, y, x + width, y + height);
    if (!cropped)
        return KIT_ERR_MEMORY;
    imaging::FreeImage().Unload(m_bitmap->dib);
    m_bitmap->dib = cropped;
    return KIT_OK;
}

int KitPicture::Render(void *buffer, int width, int height, int stride, int pixelFormat) const
{
    if (!buffer || width <= 0 || height <= 0 || pixelFormat != PIXEL_RGB565 || stride < width * 2)
        return KIT_ERR_ARGUMENT;
    FIBITMAP *scaled = (width == Width() && height == Height())
                           ? imaging::FreeImage().Clone(m_bitmap->dib)
                           : imaging::FreeImage().Rescale(m_bitmap->dib, width, height, FILTER_BILINEAR);
    if (!scaled)
        return KIT_ERR_MEMORY;
    for (int y = 0; y < height; ++y) {
        const BYTE *in = imaging::FreeImage().GetScanLine(scaled, height - 1 - y);
        auto *out = reinterpret_cast<std::uint16_t *>(static_cast<std::uint8_t *>(buffer) + static_cast<std::size_t>(y) * stride);
        for (int x = 0; x < width; ++x, in += 3)
            out[x] = Rgb565(in[FI_RGBA_RED], in[FI_RGBA_GREEN], in[FI_RGBA_BLUE]);
    }
    imaging::FreeImage().Unload(scaled);
    return KIT_OK;
}

} // namespace platform::imagingkit
