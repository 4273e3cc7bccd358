/*
 * Opens pictures from files, memory or raw pixels as 24-bit FreeImage bitmaps, then turns, crops
 * and renders them. Encoded data goes through Decode, which checks the sniffed format, decodes
 * within the pixel limit and converts to 24 bits; Adopt then wraps the bitmap in a KitPicture that
 * owns it. The reduced and fitted openers also pass Decode a wanted size and rescale its result.
 * Rotate and Crop build a new bitmap before letting the old one go, so a failure leaves the
 * picture as it was, while Render works on a temporary copy.
 */
#include "platform/imagingkit/KitPicture.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/imaging/ExifOrientation.h"
#include "platform/imaging/FreeImageLibrary.h"
#include "platform/imaging/FreeImageTarget.h"
#include "platform/imaging/GifWalker.h"
#include "platform/imaging/PictureDecoder.h"

namespace platform::imagingkit {

// Owns dib, which stays non-null for the picture's whole life: Adopt refuses null, and Rotate and
// Crop store only successful results.
struct KitPicture::Bitmap {
    FIBITMAP *dib;
};

namespace {

int KitFormatOf(imaging::PictureFormat format)
{
    switch (format) {
    case imaging::PictureFormat::Jpeg: return FORMAT_JPEG;
    case imaging::PictureFormat::Png: return FORMAT_PNG;
    case imaging::PictureFormat::Gif: return FORMAT_GIF;
    case imaging::PictureFormat::Bmp: return FORMAT_BMP;
    // Zero stands for a format the kit does not take, even one the decoder knows, such as TIFF.
    default: return 0;
    }
}

bool ReadFile(std::u16string_view cePath, std::vector<std::uint8_t> &bytes)
{
    return imaging::PictureDecoder::ReadFile(cePath, kMaxFileBytes, bytes) == imaging::DecodeStatus::Ok;
}

// Album GIFs are played frame by frame on their logical screen: one whose frames do
// not all lie inside the screen, or that is cut inside a block or holds an unknown
// block, is refused (one cut between blocks is read up to its end).
bool GifFramesInsideScreen(const std::uint8_t *data, std::size_t size)
{
    imaging::GifWalker walker(data, size);
    const std::uint32_t screenWidth = walker.ScreenWidth(), screenHeight = walker.ScreenHeight();
    // The product is taken in 64 bits, since two sides of 65535 give 4294836225, more than 32
    // signed bits hold.
    if (screenWidth == 0 || screenHeight == 0 || static_cast<long long>(screenWidth) * screenHeight > kMaxPixels)
        return false;
    imaging::GifWalker::Frame frame;
    while (walker.NextFrame(frame)) {
        // Touching the edge is allowed: on a screen 100 wide, a frame at left 60 may be 40 wide,
        // but 41 reaches 101 and is refused.
        if (frame.left + frame.width > screenWidth || frame.top + frame.height > screenHeight)
            return false;
    }
    return walker.Stopped() == imaging::GifWalker::Stop::Trailer || walker.Stopped() == imaging::GifWalker::Stop::End;
}

// Decoded within the kit's pixel limit (reduced while decoding towards wantWidth x
// wantHeight, where the format allows), in 24 bits as the kit keeps its pictures.
FIBITMAP *Decode(const std::uint8_t *data, std::size_t size, int format, std::uint32_t wantWidth,
                 std::uint32_t wantHeight, int &result)
{
    const int kit = KitFormatOf(imaging::PictureDecoder::Sniff(data, size));
    // A format of 0 accepts whatever supported kind the bytes show; any other value must match the
    // sniffed one. The GIF walk comes last, so only data sniffed as GIF pays for it.
    if (kit == 0 || (format != 0 && kit != format) || (kit == FORMAT_GIF && !GifFramesInsideScreen(data, size))) {
        result = KIT_ERR_FORMAT;
        return nullptr;
    }
    const imaging::DecodeLimits limits{0, std::uint64_t(kMaxPixels), wantWidth, wantHeight};
    imaging::FreeImageTarget target;
    imaging::PictureHeader header;
    const imaging::DecodeStatus status = imaging::PictureDecoder::Decode(data, size, limits, target, header);
    if (status != imaging::DecodeStatus::Ok) {
        // Only a lack of memory keeps its own code. A picture over the limits is reported as a
        // format error, like a damaged one.
        result = status == imaging::DecodeStatus::NoMemory ? KIT_ERR_MEMORY : KIT_ERR_FORMAT;
        return nullptr;
    }
    FIBITMAP *decoded = target.Release();
    // The conversion returns a separate bitmap, so the one released by the target must be unloaded
    // here whether or not it succeeds.
    FIBITMAP *rgb = imaging::FreeImage().ConvertTo24Bits(decoded);
    imaging::FreeImage().Unload(decoded);
    result = rgb ? KIT_OK : KIT_ERR_MEMORY;
    return rgb;
}

std::uint16_t Rgb565(BYTE r, BYTE g, BYTE b)
{
    // Keeps the top 5, 6 and 5 bits: red 255, green 128 and blue 8 give 0xF800, 0x0400 and 0x0001,
    // together 0xFC01.
    return static_cast<std::uint16_t>(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3));
}

} // namespace

int DetectFormat(const std::uint8_t *data, std::size_t size, int &format)
{
    const int kit = KitFormatOf(imaging::PictureDecoder::Sniff(data, size));
    if (kit == 0)
        return KIT_ERR_FORMAT;
    format = kit;
    return KIT_OK;
}

int DetectFormat(std::u16string_view cePath, int &format)
{
    std::vector<std::uint8_t> head;
    // Other read failures go on to the sniffing with whatever head holds, and format is written
    // only when that succeeds.
    if (imaging::PictureDecoder::ReadFileHead(cePath, 64, head) == imaging::DecodeStatus::NoFile)
        return KIT_ERR_FILE;
    return DetectFormat(head.data(), head.size(), format);
}

int ReadOrientation(std::u16string_view cePath, int &orientation)
{
    // EXIF lies in a segment of at most 64 KiB before the first scan, after at most
    // a few other small segments.
    std::vector<std::uint8_t> head;
    if (imaging::PictureDecoder::ReadFileHead(cePath, 256u << 10, head) == imaging::DecodeStatus::NoFile)
        return KIT_ERR_FILE;
    if (KitFormatOf(imaging::PictureDecoder::Sniff(head.data(), head.size())) == 0)
        return KIT_ERR_FORMAT;
    // Zero means no orientation was found. The caller's variable is then left untouched, as it is
    // on the other errors.
    const int value = imaging::ExifOrientation::FromJpeg(head.data(), head.size());
    if (value == 0)
        return KIT_ERR_NOT_FOUND;
    orientation = value;
    return KIT_OK;
}

std::unique_ptr<KitPicture> KitPicture::Adopt(void *dib, int &result)
{
    // A null bitmap leaves result alone, so the error that Decode stored there reaches the caller.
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
    // Decode has finished before Adopt's body runs, so result already holds its outcome and Adopt
    // overwrites it only on success.
    return Adopt(Decode(data, size, format, 0, 0, result), result);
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
    FIBITMAP *dib = Decode(bytes.data(), bytes.size(), 0, std::uint32_t(minSide), std::uint32_t(minSide), result);
    if (!dib)
        return nullptr;
    const double w = imaging::FreeImage().GetWidth(dib), h = imaging::FreeImage().GetHeight(dib);
    const double r = w / h;
    // The smaller side becomes minSide and the other follows the shape, rounded to nearest. With
    // minSide 100, a decoded 400 x 300 has r = 1.333 and becomes 133 x 100, and 300 x 400 becomes
    // 100 x 133. A smaller picture is enlarged: 50 x 40 with minSide 80 becomes 100 x 80.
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

namespace {

// The size a picture is shown at in a box: its shape kept, never larger than itself.
void FittedSize(int width, int height, int boxWidth, int boxHeight, int &outWidth, int &outHeight)
{
    if (width <= boxWidth && height <= boxHeight) {
        outWidth = width;
        outHeight = height;
    } else if (static_cast<std::int64_t>(width) * boxHeight >= static_cast<std::int64_t>(height) * boxWidth) {
        outWidth = boxWidth;
        // Adding half the divisor rounds to nearest. For 4000 x 2000 in a 320 x 240 box, 960000 >=
        // 640000 makes the width decide, and the height is (640000 + 2000) / 4000 = 160.
        outHeight = static_cast<int>((static_cast<std::int64_t>(height) * boxWidth + width / 2) / width);
    } else {
        outHeight = boxHeight;
        outWidth = static_cast<int>((static_cast<std::int64_t>(width) * boxHeight + height / 2) / height);
    }
    // A very thin picture can round to nothing: 10000 x 10 in a 100 x 100 box gives a height of 0,
    // raised to 1 here.
    outWidth = std::max(1, outWidth);
    outHeight = std::max(1, outHeight);
}

// A header may claim any side; no picture decodes beyond the kit's pixel limit
// anyway, and this keeps the fitting's arithmetic in range.
constexpr std::uint32_t kMaxClaimedSide = 1u << 20;

} // namespace

std::unique_ptr<KitPicture> KitPicture::FromFileFitted(std::u16string_view cePath, int boxWidth, int boxHeight,
                                                       int &result, int &sourceWidth, int &sourceHeight)
{
    // Both stay zero on every failure; the real sizes are stored only once the picture is ready.
    sourceWidth = sourceHeight = 0;
    if (boxWidth <= 0 || boxHeight <= 0) {
        result = KIT_ERR_ARGUMENT;
        return nullptr;
    }
    std::vector<std::uint8_t> bytes;
    if (!ReadFile(cePath, bytes)) {
        result = KIT_ERR_FILE;
        return nullptr;
    }
    imaging::PictureHeader header;
    // The header is read first because the fitted size has to be known before decoding, where it
    // serves as the wanted size.
    if (imaging::PictureDecoder::ReadHeader(bytes.data(), bytes.size(), header) != imaging::DecodeStatus::Ok ||
        header.width == 0 || header.height == 0 || header.width > kMaxClaimedSide || header.height > kMaxClaimedSide) {
        result = KIT_ERR_FORMAT;
        return nullptr;
    }
    int width = 0, height = 0;
    FittedSize(static_cast<int>(header.width), static_cast<int>(header.height), boxWidth, boxHeight, width, height);
    // Reduced while decoding no further than the size shown, then scaled once to it.
    FIBITMAP *dib = Decode(bytes.data(), bytes.size(), 0, std::uint32_t(width), std::uint32_t(height), result);
    if (!dib)
        return nullptr;
    // The decoder may stop at a different size from the one asked for, so a rescale is made only
    // when a side differs.
    if (static_cast<int>(imaging::FreeImage().GetWidth(dib)) != width ||
        static_cast<int>(imaging::FreeImage().GetHeight(dib)) != height) {
        FIBITMAP *scaled = imaging::FreeImage().Rescale(dib, width, height, FILTER_BILINEAR);
        imaging::FreeImage().Unload(dib);
        if (!scaled) {
            result = KIT_ERR_MEMORY;
            return nullptr;
        }
        dib = scaled;
    }
    sourceWidth = static_cast<int>(header.width);
    sourceHeight = static_cast<int>(header.height);
    return Adopt(dib, result);
}

std::unique_ptr<KitPicture> KitPicture::FromPixels(const void *pixels, int width, int height, int stride,
                                                   int pixelFormat, int &result)
{
    // Zero marks an unsupported pixel format, which the check below refuses together with a
    // stride, in bytes, too short for one row.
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
                // Copied bytewise because the caller's pixels or stride need not be aligned for
                // 16-bit access.
                std::memcpy(&p, row + x * 2, 2);
                // The low bits are left zero, so a full red of 31 becomes 248, not 255. Rgb565
                // drops those same bits, so rendering at the same size gives back the original
                // value.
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
    // ROTATE_270 has the value 0, so a zero code turns the picture and does not mean "leave as
    // is".
    switch (code) {
    case ROTATE_90: angle = -90; break; // FreeImage turns counter-clockwise
    case ROTATE_180: angle = 180; break;
    case ROTATE_270: angle = 90; break;
    default: return KIT_ERR_ARGUMENT;
    }
    FIBITMAP *turned = imaging::FreeImage().Rotate(m_bitmap->dib, angle, nullptr);
    if (!turned)
        return KIT_ERR_MEMORY;
    // Unloaded only after the turn has succeeded, since turned was built from it.
    imaging::FreeImage().Unload(m_bitmap->dib);
    m_bitmap->dib = turned;
    return KIT_OK;
}

int KitPicture::Crop(int x, int y, int width, int height)
{
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > Width() || y + height > Height())
        return KIT_ERR_ARGUMENT;
    // Copy takes edges, not sizes, with right and bottom exclusive: x 10 and width 20 copy columns
    // 10 to 29.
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
    // The sides are scaled independently, so the shape is kept only if the caller asks for
    // matching sizes. At equal size a clone avoids filtering, and either way there is one
    // temporary to unload.
    FIBITMAP *scaled = (width == Width() && height == Height())
                           ? imaging::FreeImage().Clone(m_bitmap->dib)
                           : imaging::FreeImage().Rescale(m_bitmap->dib, width, height, FILTER_BILINEAR);
    if (!scaled)
        return KIT_ERR_MEMORY;
    for (int y = 0; y < height; ++y) {
        const BYTE *in = imaging::FreeImage().GetScanLine(scaled, height - 1 - y);
        // The stride counts bytes, so the step is made on a byte pointer; any padding after width
        // pixels is left unwritten.
        auto *out = reinterpret_cast<std::uint16_t *>(static_cast<std::uint8_t *>(buffer) + static_cast<std::size_t>(y) * stride);
        for (int x = 0; x < width; ++x, in += 3)
            out[x] = Rgb565(in[FI_RGBA_RED], in[FI_RGBA_GREEN], in[FI_RGBA_BLUE]);
    }
    imaging::FreeImage().Unload(scaled);
    return KIT_OK;
}

} // namespace platform::imagingkit
