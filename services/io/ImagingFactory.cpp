/*
 * Scales, decodes and encodes pictures, passing HRESULTs back to the caller at the first failure.
 * CreateScaledBitmap is the common scaling step: it asks ChooseScaledSize for the output size and
 * has the platform factory draw the bitmap. DecodeToImage feeds that bitmap to an engine image,
 * while ResizeImageFile passes it to SaveToFile. Both saving calls look up the encoder by MIME
 * type, create it for a file or a stream, and finish in Encode.
 */
#include "services/io/ImagingFactory.h"

#include "foundation/DebugPrint.h"
#include "platform/fs/CePath.h"
#include "platform/fs/FileOperations.h"

namespace Trelin::IO::ImagingFactory {

namespace imaging = platform::imaging;

HRESULT CreateImageFromFile(ImagePtr &image, const Bstrlib::BString &path)
{
    const imaging::ImagingFactory factory;
    return factory.CreateImageFromFile(path.view(), image);
}

// With keepAspect the smaller of the two ratios scales both sides, so the result fits the box:
// 1024 x 512 into 512 x 512 gives sx 0.5 and sy 1, hence 512 x 256. Callers pass a positive width
// and height, since both are cast to unsigned.
void ChooseScaledSize(std::uint32_t imageWidth, std::uint32_t imageHeight, int width, int height, bool keepAspect,
                      bool allowEnlarging, std::uint32_t &outWidth, std::uint32_t &outHeight)
{
    if (keepAspect) {
        const double sx = double(width) / double(imageWidth);
        const double sy = double(height) / double(imageHeight);
        // A ratio below 1 means the picture is too large on that side and must shrink. A picture
        // of 128 x 64 in a 512 x 512 box has ratios 4 and 8: it keeps its size, or becomes 512 x
        // 256 when enlarging is allowed.
        if (sx < 1 || sy < 1 || allowEnlarging) {
            if (sx < sy) {
                outWidth = std::uint32_t(width);
                // The cast cuts the fraction off: 2048 x 1 into 512 x 512 gives a height of 0.25,
                // which becomes 0 here and is raised to 1 at the end.
                outHeight = std::uint32_t(double(imageHeight) * sx);
            } else {
                outWidth = std::uint32_t(double(imageWidth) * sy);
                outHeight = std::uint32_t(height);
            }
        } else {
            outWidth = imageWidth;
            outHeight = imageHeight;
        }
    } else if (allowEnlarging) {
        outWidth = std::uint32_t(width);
        outHeight = std::uint32_t(height);
    } else {
        // Each side is limited by itself, so the shape may change: 1024 x 256 into 512 x 512
        // becomes 512 x 256.
        outWidth = std::min(std::uint32_t(width), imageWidth);
        outHeight = std::min(std::uint32_t(height), imageHeight);
    }
    // A sliver of a picture still keeps one pixel.
    outWidth = std::max<std::uint32_t>(outWidth, 1);
    outHeight = std::max<std::uint32_t>(outHeight, 1);
}

HRESULT CreateScaledBitmap(const ImagePtr &image, int width, int height, bool keepAspect, bool allowEnlarging,
                           ImagePtr &bitmap, imaging::PixelFormat format)
{
    // Rejected before ChooseScaledSize, where a negative side would turn into a huge unsigned one.
    if (!image || width <= 0 || height <= 0)
        return imaging::E_FAIL;
    imaging::ImageInfo info;
    const HRESULT hr = image->GetImageInfo(info);
    if (imaging::Failed(hr))
        return hr;
    std::uint32_t outWidth = 0, outHeight = 0;
    ChooseScaledSize(info.width, info.height, width, height, keepAspect, allowEnlarging, outWidth, outHeight);
    const imaging::ImagingFactory factory;
    return factory.CreateBitmapFromImage(*image, outWidth, outHeight, format, imaging::InterpolationHint::Bilinear, bitmap);
}

HRESULT CreateBitmapImage(const ImagePtr &image, int width, int height, bool keepAspect, bool allowEnlarging,
                          ImagePtr &result)
{
    // The pixel layout is left open, unlike in DecodeToImage, which needs a fixed one.
    return CreateScaledBitmap(image, width, height, keepAspect, allowEnlarging, result, imaging::PixelFormatDontCare);
}

HRESULT DecodeToImage(const ImagePtr &image, tavra::Image &engineImage)
{
    ImagePtr bitmap;
    // The 32-bit format has to match the depth of 32 given to LoadMemory below.
    HRESULT hr = CreateScaledBitmap(image, kMaxDecodeSide, kMaxDecodeSide, true, false, bitmap,
                                    imaging::PixelFormat32bppARGB);
    if (imaging::Failed(hr))
        return hr;
    if (!bitmap) {
        DebugPrint(u"Failed to query for IID_IImage\n");
        return imaging::E_FAIL;
    }
    imaging::BitmapData data;
    hr = bitmap->LockBits(data);
    if (imaging::Failed(hr))
        return hr;
    // The outcome is kept rather than returned at once, because the bits must be unlocked on
    // success and failure alike.
    const bool loaded = engineImage.LoadMemory(const_cast<unsigned char *>(data.scan0), int(data.width),
                                               int(data.height), 32);
    if (loaded)
        engineImage.FlipVertical();
    bitmap->UnlockBits(data);
    return loaded ? imaging::S_OK : imaging::E_FAIL;
}

// The first match wins; encoder is left as it was when nothing matches or the list cannot be read.
HRESULT FindEncoder(const Bstrlib::BString &mimeType, imaging::ImageType &encoder)
{
    const imaging::ImagingFactory factory;
    std::vector<imaging::EncoderInfo> encoders;
    const HRESULT hr = factory.GetInstalledEncoders(encoders);
    if (imaging::Failed(hr))
        return hr;
    for (const imaging::EncoderInfo &info : encoders) {
        if (info.mimeType == mimeType.view()) {
            encoder = info.type;
            return imaging::S_OK;
        }
    }
    return imaging::E_FAIL;
}

HRESULT Encode(imaging::ImagingFactoryEncoder &encoder, const ImagePtr &image, const Bstrlib::BString &mimeType,
               long quality)
{
    // Quality is set before the picture is pushed, and only for this exact MIME text; for other
    // types the argument has no effect.
    if (mimeType == u"image/jpeg") {
        const HRESULT hr = encoder.SetQuality(quality);
        if (imaging::Failed(hr))
            return hr;
    }
    return encoder.PushImage(*image);
}

HRESULT SaveToFile(const Bstrlib::BString &destination, const Bstrlib::BString &mimeType, const ImagePtr &image,
                   long quality)
{
    if (!image)
        return imaging::E_FAIL;
    imaging::ImageType type = imaging::ImageType::Undefined;
    // Looked up before the delete below, so an unknown MIME type leaves an existing destination in
    // place.
    HRESULT hr = FindEncoder(mimeType, type);
    if (imaging::Failed(hr))
        return hr;
    // The result is ignored, as there may be no old file to remove.
    platform::fs::DeleteFile(platform::fs::HostPath(destination.view()));
    const imaging::ImagingFactory factory;
    imaging::EncoderPtr encoder;
    hr = factory.CreateImageEncoderToFile(type, destination.view(), encoder);
    if (imaging::Failed(hr))
        return hr;
    return Encode(*encoder, image, mimeType, quality);
}

HRESULT ResizeImageFile(const ImagePtr &image, const Bstrlib::BString &destination, const Bstrlib::BString &mimeType,
                        int width, int height, bool keepAspect, bool allowEnlarging, long quality)
{
    ImagePtr bitmap;
    // Scaling comes first: if it fails, the destination has not been touched.
    const HRESULT hr = CreateBitmapImage(image, width, height, keepAspect, allowEnlarging, bitmap);
    if (imaging::Failed(hr))
        return hr;
    return SaveToFile(destination, mimeType, bitmap, quality);
}

// The MIME type picks the encoder, so the output is JPEG only when the caller asks for it.
HRESULT SaveAsJpeg(std::vector<std::uint8_t> *stream, const Bstrlib::BString &mimeType, const ImagePtr &image)
{
    if (!stream || !image)
        return imaging::E_FAIL;
    imaging::ImageType type = imaging::ImageType::Undefined;
    HRESULT hr = FindEncoder(mimeType, type);
    if (imaging::Failed(hr))
        return hr;
    const imaging::ImagingFactory factory;
    imaging::EncoderPtr encoder;
    hr = factory.CreateImageEncoderToStream(type, stream, encoder);
    if (imaging::Failed(hr))
        return hr;
    return Encode(*encoder, image, mimeType, kStreamQuality);
}

} // namespace Trelin::IO::ImagingFactory
