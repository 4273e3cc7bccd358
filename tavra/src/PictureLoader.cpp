#include "tavra/src/PictureLoader.h"

#include "tavra/include/Debug.h"
#include "tavra/include/Image.h"
#include "tavra/src/PixelConverter.h"
#include "platform/fs/HostFile.h"
#include "platform/imaging/FreeImageLibrary.h"
#include "platform/imaging/FreeImageTarget.h"
#include "platform/imaging/PictureDecoder.h"
#include "platform/imaging/PixelBuffer.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace tavra {

namespace {

namespace imaging = platform::imaging;

// An encoded picture file is read whole only below this (a BMP of the largest
// sides, with room to spare); its header is looked at first.
constexpr std::size_t kMaxFileBytes = 80u << 20;
constexpr std::size_t kHeadBytes = 64u << 10;
// A side no picture has: a header declaring one is taken as unreadable, as the
// readers' own default limits take it.
constexpr std::uint32_t kMaxReadableSide = 1000000;

imaging::PictureFormat PictureFormatOf(ImageFormat format)
{
    switch (format) {
    case ImageFormat::JPEG: return imaging::PictureFormat::Jpeg;
    case ImageFormat::PNG: return imaging::PictureFormat::Png;
    case ImageFormat::GIF: return imaging::PictureFormat::Gif;
    case ImageFormat::BMP: return imaging::PictureFormat::Bmp;
    case ImageFormat::ICO: return imaging::PictureFormat::Ico;
    case ImageFormat::CompressedTexture: break;
    }
    return imaging::PictureFormat::Unknown;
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

enum class HeaderVerdict { Fits, TooLarge, Unreadable };

// What the picture's header says of its sides, traced when it is refused; an
// unreadable header is traced only when `whole` (the start of a file may just
// be too short).
HeaderVerdict JudgeHeader(ImageFormat format, const unsigned char *data, std::size_t size, const char *what, bool whole)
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
    if (format == ImageFormat::GIF) {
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

// The file's leading bytes, for its header; false when it is refused (a FIFO or a
// device among them, without waiting on it).
bool ReadHead(const std::string &hostPath, std::string &bytes)
{
    return platform::fs::ReadFileStart(hostPath, kHeadBytes, bytes) == platform::fs::FileRefusal::None;
}

} // namespace

bool PictureLoader::Readable(const std::string &hostPath)
{
    const platform::fs::FileRefusal why = platform::fs::CheckReadable(hostPath);
    if (why != platform::fs::FileRefusal::None) {
        Debug::Trace("Image: %s is refused: %s\n", hostPath.c_str(), platform::fs::Describe(why));
        return false;
    }
    return true;
}

FIBITMAP *PictureLoader::FromFile(ImageFormat format, const std::string &hostPath)
{
    std::string bytes;
    if (!Readable(hostPath) || !ReadHead(hostPath, bytes))
        return nullptr;
    // The header first: a picture too large is refused without reading it all.
    if (JudgeHeader(format, reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), hostPath.c_str(),
                    false) == HeaderVerdict::TooLarge)
        return nullptr;
    const platform::fs::FileRefusal refusal = platform::fs::ReadWholeFile(hostPath, kMaxFileBytes, bytes);
    if (refusal != platform::fs::FileRefusal::None) {
        Debug::Trace("Image: %s is refused: %s\n", hostPath.c_str(), platform::fs::Describe(refusal));
        return nullptr;
    }
    return FromMemory(format, reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), hostPath.c_str());
}

FIBITMAP *PictureLoader::FromMemory(ImageFormat format, const unsigned char *data, std::size_t size, const char *what)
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
        // A picture held in a palette of its own is kept as 8 bits, as it was held.
        return header.paletted ? PixelConverter::ToPalette(bitmap) : bitmap;
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

bool PictureLoader::TextureSizedPng(const std::string &hostPath, platform::imaging::PixelBuffer &out)
{
    std::string bytes;
    if (!ReadHead(hostPath, bytes))
        return false;
    const auto textureSide = [](std::uint32_t side) {
        return side >= 1 && side <= std::uint32_t(Image::kMaxTextureSide) &&
               std::uint32_t(Image::TextureSide(int(side))) == side;
    };
    imaging::PictureHeader header;
    if (imaging::PictureDecoder::ReadHeader(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(),
                                            header) != imaging::DecodeStatus::Ok ||
        header.format != imaging::PictureFormat::Png || !textureSide(header.width) || !textureSide(header.height))
        return false;
    if (platform::fs::ReadWholeFile(hostPath, kMaxFileBytes, bytes) != platform::fs::FileRefusal::None)
        return false;
    imaging::DecodeLimits limits;
    limits.maxSide = std::uint32_t(Image::kMaxTextureSide);
    limits.maxPixels = std::uint64_t(limits.maxSide) * limits.maxSide;
    try {
        return imaging::PictureDecoder::Decode(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(),
                                               limits, out, header) == imaging::DecodeStatus::Ok &&
               header.format == imaging::PictureFormat::Png;
    } catch (const std::bad_alloc &) {
        return false;
    }
}

} // namespace tavra
