/*
 * Turns picture files and buffers into images, scales images into new bitmaps and hands out
 * encoders, with results given as HRESULT codes. A file is read whole into memory and then takes
 * the same path as a buffer: sniff, decode under size limits into a FreeImage target, apply the
 * orientation, wrap the bitmap in a shared image. The factory holds no state, so its calls need no
 * order among themselves. One encoder table serves both as the list given to callers and as the
 * check on a type before an encoder is made.
 */
#include "platform/imaging/ImagingFactory.h"

#include "platform/fs/CePath.h"
#include "platform/imaging/FreeImageLibrary.h"
#include "platform/imaging/FreeImageTarget.h"
#include "platform/imaging/PictureDecoder.h"

namespace platform::imaging {
namespace {

ImageType TypeOf(PictureFormat format)
{
    switch (format) {
    case PictureFormat::Bmp: return ImageType::Bmp;
    case PictureFormat::Jpeg: return ImageType::Jpeg;
    case PictureFormat::Gif: return ImageType::Gif;
    case PictureFormat::Tiff: return ImageType::Tiff;
    case PictureFormat::Png: return ImageType::Png;
    case PictureFormat::Ico:
    case PictureFormat::Unknown: break;
    }
    return ImageType::Undefined;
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

// Undefined has no row in the table, so it is refused like a number outside the enum.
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
    std::vector<std::uint8_t> bytes;
    // An empty file, a failed read and a file over the byte cap all reach the default and give
    // E_INVALIDARG; an empty path counts as a missing file.
    switch (PictureDecoder::ReadFile(cePath, kMaxFileBytes, bytes)) {
    case DecodeStatus::Ok: return CreateImageFromBuffer(bytes.data(), bytes.size(), image);
    case DecodeStatus::NoFile: return E_NOTFOUND;
    case DecodeStatus::NoMemory: return E_OUTOFMEMORY;
    default: return E_INVALIDARG;
    }
}

HRESULT ImagingFactory::CreateImageFromBuffer(const void *data, std::size_t size, ImagePtr &image) const
{
    if (!data || size == 0 || size > kMaxFileBytes)
        return E_INVALIDARG;
    const auto *bytes = static_cast<const std::uint8_t *>(data);
    // The factory has no icon codec; icons are the engine's.
    if (PictureDecoder::Sniff(bytes, size) == PictureFormat::Ico)
        return E_UNSUPPORTED;
    // Up to 4096 x 4096 = 16,777,216 pixels pass. The wanted sides of 0 ask for no reduction, so a
    // 5000 x 3000 JPEG is refused with E_INVALIDARG, not shrunk to fit.
    const DecodeLimits limits{kMaxSide, std::uint64_t(kMaxSide) * kMaxSide, 0, 0};
    FreeImageTarget target;
    PictureHeader header;
    switch (PictureDecoder::Decode(bytes, size, limits, target, header)) {
    case DecodeStatus::Ok: break;
    // Decode clears the header first, so a non-zero width means a reader got as far as the sides
    // and still could not decode the picture.
    case DecodeStatus::Unsupported: return header.width ? E_FAIL : E_UNSUPPORTED;
    case DecodeStatus::NoMemory: return E_OUTOFMEMORY;
    default: return E_INVALIDARG;
    }
    // A camera's picture stands as the camera was held.
    if (!target.Orient(header.orientation) || !target.DropOpaqueAlpha())
        return E_OUTOFMEMORY;
    image = std::make_shared<ImagingFactoryImage>(target.Release(), TypeOf(header.format));
    return S_OK;
}

// The result shares no pixels with the source, because the conversion to 32 bits makes a new
// bitmap even when the source already has that depth.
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
    // When the sides already match, argb itself becomes the result and must stay loaded.
    if (FreeImage().GetWidth(argb) != width || FreeImage().GetHeight(argb) != height) {
        scaled = FreeImage().Rescale(argb, int(width), int(height),
                                   hint == InterpolationHint::Bilinear ? FILTER_BILINEAR : FILTER_BOX);
        // Rescale returns a separate bitmap, so the 32-bit copy is freed whether or not scaling
        // succeeded.
        FreeImage().Unload(argb);
        if (!scaled)
            return E_OUTOFMEMORY;
    }
    ImageInfo info;
    // This cannot fail, as the bitmap was checked for null on entry. It carries the source's type
    // over, so a bitmap scaled from a JPEG still reports Jpeg.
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
    // Nothing is opened yet: a path that cannot be opened shows up only in PushImage. The null
    // stream is what selects the file.
    result = std::make_shared<ImagingFactoryEncoder>(encoder, fs::HostPath(cePath), nullptr);
    return S_OK;
}

HRESULT ImagingFactory::CreateImageEncoderToStream(ImageType encoder, std::vector<std::uint8_t> *stream,
                                                   EncoderPtr &result) const
{
    if (!Installed(encoder) || !stream)
        return E_INVALIDARG;
    // The encoder keeps the raw pointer, so the caller's vector must outlive it.
    result = std::make_shared<ImagingFactoryEncoder>(encoder, std::string(), stream);
    return S_OK;
}

} // namespace platform::imaging
