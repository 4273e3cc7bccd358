#pragma once
// Picture work outside the engine through the platform imaging factory: decoding a
// file, scaling it into a bitmap of a wanted size, loading the pixels into an
// engine image and encoding a picture by MIME type with a JPEG quality. Each call
// uses a factory of its own.
#include "foundation/BString.h"
#include "platform/imaging/ImagingFactory.h"
#include "tavra/include/Image.h"

#include <cstdint>
#include <vector>

namespace Trelin::IO::ImagingFactory {

using platform::imaging::HRESULT;
using platform::imaging::ImagePtr;

// Pictures are fitted into this square when they become engine images.
inline constexpr int kMaxDecodeSide = 512;
inline constexpr long kStreamQuality = 50;

HRESULT CreateImageFromFile(ImagePtr &image, const Bstrlib::BString &path);
// The size the picture gets for a wanted width and height.
void ChooseScaledSize(std::uint32_t imageWidth, std::uint32_t imageHeight, int width, int height, bool keepAspect,
                      bool allowEnlarging, std::uint32_t &outWidth, std::uint32_t &outHeight);
HRESULT CreateScaledBitmap(const ImagePtr &image, int width, int height, bool keepAspect, bool allowEnlarging,
                           ImagePtr &bitmap, platform::imaging::PixelFormat format);
HRESULT CreateBitmapImage(const ImagePtr &image, int width, int height, bool keepAspect, bool allowEnlarging,
                          ImagePtr &result);
// Fitted into 512 x 512 (never enlarged) and loaded bottom row first.
HRESULT DecodeToImage(const ImagePtr &image, tavra::Image &engineImage);
HRESULT ResizeImageFile(const ImagePtr &image, const Bstrlib::BString &destination, const Bstrlib::BString &mimeType,
                        int width, int height, bool keepAspect, bool allowEnlarging, long quality);
// The encoder whose MIME type is exactly the text (letter case counts).
HRESULT FindEncoder(const Bstrlib::BString &mimeType, platform::imaging::ImageType &encoder);
HRESULT SaveToFile(const Bstrlib::BString &destination, const Bstrlib::BString &mimeType, const ImagePtr &image,
                   long quality);
// Appends the encoded picture to the stream, at quality 50 for JPEG.
HRESULT SaveAsJpeg(std::vector<std::uint8_t> *stream, const Bstrlib::BString &mimeType, const ImagePtr &image);
HRESULT Encode(platform::imaging::ImagingFactoryEncoder &encoder, const ImagePtr &image,
               const Bstrlib::BString &mimeType, long quality);

} // namespace Trelin::IO::ImagingFactory
