#include "platform/imaging/ImagingFactory.h"

#include "platform/fs/CePath.h"
#include "platform/fs/File.h"
#include "platform/imaging/FreeImageLibrary.h"
#include "platform/imaging/GifWalker.h"

namespace platform::imaging {
namespace {

// Only the formats the system supports are detected; the library knows more.
ImageType TypeOf(FREE_IMAGE_FORMAT format)
{
    switch (format) {
    case FIF_BMP: return ImageType::Bmp;
    case FIF_JPEG: return ImageType::Jpeg;
    case FIF_GIF: return ImageType::Gif;
    case FIF_TIFF: return ImageType::Tiff;
    case FIF_PNG: return ImageType::Png;
    default: return ImageType::Undefined;
    }
}

FREE_IMAGE_FORMAT FormatOf(ImageType type)
{
    switch (type) {
    case ImageType::Bmp: return FIF_BMP;
    case ImageType::Jpeg: return FIF_JPEG;
    case ImageType::Gif: return FIF_GIF;
    case ImageType::Tiff: return FIF_TIFF;
    case ImageType::Png: return FIF_PNG;
    default: return FIF_UNKNOWN;
    }
}

struct Encoder {
    ImageType type;
    const char16_t *mime;
    const char16_t *description;
};

constexpr Encoder kEncoders[] = {
    {ImageType::Bmp, u"image/bmp", u"BMP"},    {ImageType::Jpeg, u"image/jpeg", u"JPEG"},
    {ImageType::Gif, u"image/gif", u"GIF"},    {ImageType::Tiff, u"image/tiff", u"TIFF"},
    {ImageType::Png, u"image/png", u"PNG"},
};

// The GIF reader has no header-only pass: the sides of the screen and of the first
// frame are judged here instead, since the decoder allocates what they claim. A GIF
// cut before its first frame is whole holds no picture and is refused too; any other
// damage is left to the decoder, which refuses it.
bool GifSidesWithin(const std::uint8_t *data, std::size_t size, std::uint32_t limit)
{
    GifWalker walker(data, size);
    if (!walker.HasScreen())
        return true; // too short to decode at all
    if (walker.ScreenWidth() > limit || walker.ScreenHeight() > limit)
        return false;
    GifWalker::Frame first;
    if (walker.NextFrame(first))
        return first.width <= limit && first.height <= limit;
    return walker.Stopped() != GifWalker::Stop::Cut;
}

bool Installed(ImageType type)
{
    for (const Encoder &encoder : kEncoders) {
        if (encoder.type == type)
            return true;
    }
    return false;
}

} // namespace

HRESULT ImagingFactory::CreateImageFromFile(std::u16string_view cePath, ImagePtr &image) const
{
    fs::File file;
    if (cePath.empty() || !file.Open(cePath, fs::File::Mode::Read))
        return E_NOTFOUND;
    if (file.Size() <= 0 || std::size_t(file.Size()) > kMaxFileBytes)
        return E_INVALIDARG;
    std::vector<std::uint8_t> bytes(std::size_t(file.Size()));
    if (file.Read(bytes.data(), int(bytes.size())) != int(bytes.size()))
        return E_FAIL;
    return CreateImageFromBuffer(bytes.data(), bytes.size(), image);
}

HRESULT ImagingFactory::CreateImageFromBuffer(const void *data, std::size_t size, ImagePtr &image) const
{
    if (!data || size == 0 || size > kMaxFileBytes)
        return E_INVALIDARG;
    FIMEMORY *memory = FreeImage().OpenMemory(static_cast<BYTE *>(const_cast<void *>(data)), DWORD(size));
    if (!memory)
        return E_OUTOFMEMORY;
    HRESULT result = E_UNSUPPORTED;
    const FREE_IMAGE_FORMAT format = FreeImage().GetFileTypeFromMemory(memory, int(size));
    const ImageType type = TypeOf(format);
    if (type != ImageType::Undefined) {
        // The header alone first: the decoder allocates whatever the sides claim.
        result = E_INVALIDARG;
        FreeImage().SeekMemory(memory, 0, SEEK_SET);
        bool sizeOk = false;
        if (format == FIF_GIF && !GifSidesWithin(static_cast<const std::uint8_t *>(data), size, kMaxSide)) {
            // refused below
        } else if (FIBITMAP *header = FreeImage().LoadFromMemory(format, memory, FIF_LOAD_NOPIXELS)) {
            sizeOk = FreeImage().GetWidth(header) > 0 && FreeImage().GetHeight(header) > 0 &&
                     FreeImage().GetWidth(header) <= kMaxSide && FreeImage().GetHeight(header) <= kMaxSide;
            FreeImage().Unload(header);
        }
        if (sizeOk) {
            FreeImage().SeekMemory(memory, 0, SEEK_SET);
            const int flags = format == FIF_JPEG ? JPEG_EXIFROTATE : 0;
            FIBITMAP *bitmap = FreeImage().LoadFromMemory(format, memory, flags);
            if (bitmap && FreeImage().HasPixels(bitmap) && FreeImage().GetWidth(bitmap) <= kMaxSide &&
                FreeImage().GetHeight(bitmap) <= kMaxSide) {
                image = std::make_shared<ImagingFactoryImage>(bitmap, type);
                result = S_OK;
            } else {
                if (bitmap)
                    FreeImage().Unload(bitmap);
                result = E_FAIL;
            }
        }
    }
    FreeImage().CloseMemory(memory);
    return result;
}

HRESULT ImagingFactory::CreateBitmapFromImage(const ImagingFactoryImage &image, std::uint32_t width,
                                              std::uint32_t height, PixelFormat, InterpolationHint hint,
                                              ImagePtr &bitmap) const
{
    if (!image.Bitmap() || width == 0 || height == 0 || width > kMaxSide || height > kMaxSide)
        return E_INVALIDARG;
    FIBITMAP *argb = FreeImage().ConvertTo32Bits(image.Bitmap());
    if (!argb)
        return E_OUTOFMEMORY;
    FIBITMAP *scaled = argb;
    if (FreeImage().GetWidth(argb) != width || FreeImage().GetHeight(argb) != height) {
        scaled = FreeImage().Rescale(argb, int(width), int(height),
                                   hint == InterpolationHint::Bilinear ? FILTER_BILINEAR : FILTER_BOX);
        FreeImage().Unload(argb);
        if (!scaled)
            return E_OUTOFMEMORY;
    }
    ImageInfo info;
    image.GetImageInfo(info);
    bitmap = std::make_shared<ImagingFactoryImage>(scaled, info.rawDataFormat);
    return S_OK;
}

HRESULT ImagingFactory::GetInstalledEncoders(std::vector<EncoderInfo> &encoders) const
{
    encoders.clear();
    for (const Encoder &encoder : kEncoders)
        encoders.push_back({encoder.type, encoder.mime, encoder.description});
    return S_OK;
}

HRESULT ImagingFactory::CreateImageEncoderToFile(ImageType encoder, std::u16string_view cePath,
                                                 EncoderPtr &result) const
{
    if (!Installed(encoder) || FormatOf(encoder) == FIF_UNKNOWN || cePath.empty())
        return E_INVALIDARG;
    result = std::make_shared<ImagingFactoryEncoder>(encoder, fs::HostPath(cePath), nullptr);
    return S_OK;
}

HRESULT ImagingFactory::CreateImageEncoderToStream(ImageType encoder, std::vector<std::uint8_t> *stream,
                                                   EncoderPtr &result) const
{
    if (!Installed(encoder) || !stream)
        return E_INVALIDARG;
    result = std::make_shared<ImagingFactoryEncoder>(encoder, std::string(), stream);
    return S_OK;
}

} // namespace platform::imaging
