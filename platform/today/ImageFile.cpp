/*
 * Turns picture files, or their bytes in memory, into 16-bit bitmaps. Load settles the path, reads
 * the file within the size limit and hands the bytes to Decode. Decode checks size, format and
 * declared dimensions in that order, then decodes and converts the pixels. Each refusal leaves
 * through Fail.
 */
#include "platform/today/ImageFile.h"

#include "platform/imaging/PictureDecoder.h"
#include "platform/imaging/PixelBuffer.h"
#include "platform/text/Utf.h"

#include <vector>

namespace platform::today {
namespace {

// Returns null so that a caller can store the reason and refuse in one statement; error may be
// null.
std::unique_ptr<platform::gdi::Dib> Fail(std::string *error, const std::string &text)
{
    if (error)
        *error = text;
    return nullptr;
}

} // namespace

// The error string is written only on failure, so callers must judge by the returned pointer and
// not by the string.
std::unique_ptr<platform::gdi::Dib> ImageFile::Decode(const void *data, size_t size, std::string *error)
{
    namespace imaging = platform::imaging;
    if (!data || size == 0)
        return Fail(error, "empty image");
    if (size > kMaxFileBytes)
        return Fail(error, "image larger than " + std::to_string(kMaxFileBytes) + " bytes");
    const auto *bytes = static_cast<const std::uint8_t *>(data);
    const imaging::PictureFormat format = imaging::PictureDecoder::Sniff(bytes, size);
    if (format != imaging::PictureFormat::Png && format != imaging::PictureFormat::Jpeg &&
        format != imaging::PictureFormat::Bmp)
        return Fail(error, "not a PNG, JPEG or BMP image");
    // The size the header declares decides before any pixel is decoded.
    imaging::PictureHeader header;
    if (imaging::PictureDecoder::ReadHeader(bytes, size, header) != imaging::DecodeStatus::Ok)
        return Fail(error, "image header cannot be read");
    // A side of zero is refused as well; 2048 x 2048 passes and 2049 x 1 does not.
    if (header.width == 0 || header.height == 0 || header.width > unsigned(kMaxSide) ||
        header.height > unsigned(kMaxSide))
        return Fail(error, "image of " + std::to_string(header.width) + " x " + std::to_string(header.height) +
                               " pixels (at most " + std::to_string(kMaxSide) + " a side)");
    // The decoder is held to the same bounds as the header check: 2048 a side and 2048 * 2048 =
    // 4194304 in all.
    const imaging::DecodeLimits limits{unsigned(kMaxSide), std::uint64_t(kMaxSide) * kMaxSide, 0, 0};
    imaging::PixelBuffer pixels;
    if (imaging::PictureDecoder::Decode(bytes, size, limits, pixels, header) != imaging::DecodeStatus::Ok)
        return Fail(error, "image cannot be decoded");
    // The decoded buffer gives the size, not the header, so the loops below match the rows they
    // read.
    const int width = int(pixels.Width());
    const int height = int(pixels.Height());
    std::unique_ptr<platform::gdi::Dib> dib = platform::gdi::Dib::Create(width, height);
    if (!dib)
        return Fail(error, "out of memory for the image");
    for (int y = 0; y < height; ++y) {
        const std::uint8_t *row = pixels.Row(std::uint32_t(y));
        // The stride counts 16-bit pixels, not bytes, as it is added to a uint16_t pointer.
        uint16_t *out = dib->Pixels() + size_t(y) * size_t(dib->Stride());
        for (int x = 0; x < width; ++x) {
            const std::uint8_t *pixel = row + x * 4; // blue, green, red, alpha
            const unsigned alpha = pixel[3];
            // Over black, blending is only a scaling by alpha: 200 at alpha 128 gives 200 * 128 /
            // 255 = 100.
            auto over = [alpha](unsigned value) { return uint8_t(value * alpha / 255); };
            out[x] = platform::gdi::Dib::To565(platform::gdi::RGB(over(pixel[2]), over(pixel[1]), over(pixel[0])));
        }
    }
    return dib;
}

std::unique_ptr<platform::gdi::Dib> ImageFile::Load(std::u16string_view cePath, std::string *error)
{
    std::u16string path(cePath);
    // A path with either kind of slash is kept as it stands; "logo.png" becomes
    // "\Windows\logo.png".
    if (path.find_first_of(u"\\/") == std::u16string::npos)
        path = u"\\Windows\\" + path;
    std::vector<std::uint8_t> bytes;
    switch (platform::imaging::PictureDecoder::ReadFile(path, kMaxFileBytes, bytes)) {
    case platform::imaging::DecodeStatus::Ok: return Decode(bytes.data(), bytes.size(), error);
    case platform::imaging::DecodeStatus::NoFile: return Fail(error, "cannot open " + platform::text::ToUtf8(path));
    case platform::imaging::DecodeStatus::TooLarge:
        return Fail(error, "image larger than " + std::to_string(kMaxFileBytes) + " bytes");
    case platform::imaging::DecodeStatus::Damaged: return Fail(error, "empty image");
    default: return Fail(error, "cannot read " + platform::text::ToUtf8(path));
    }
}

} // namespace platform::today
