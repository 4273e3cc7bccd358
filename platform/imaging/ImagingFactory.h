#pragma once
// The platform imaging factory: decodes BMP, JPEG, GIF, TIFF and PNG pictures
// from files and memory, scales them into 32-bit ARGB bitmaps and encodes
// pictures by MIME type. Outside pictures are checked before they are decoded:
// the size of the data and the sides the header declares are bounded.
#include "platform/imaging/ImagingFactoryEncoder.h"
#include "platform/imaging/ImagingFactoryImage.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform::imaging {

struct EncoderInfo {
    ImageType type = ImageType::Undefined; // stands for the encoder's class id
    std::u16string mimeType;
    std::u16string formatDescription;
};

class ImagingFactory {
public:
    static constexpr std::size_t kMaxFileBytes = 64u << 20;
    static constexpr std::uint32_t kMaxSide = 4096;

    // A device path. E_NOTFOUND when there is no file, E_UNSUPPORTED for data of
    // a format it does not decode, E_INVALIDARG for a picture too large.
    HRESULT CreateImageFromFile(std::u16string_view cePath, ImagePtr &image) const;
    HRESULT CreateImageFromBuffer(const void *data, std::size_t size, ImagePtr &image) const;
    // Scaled to exactly width x height (bilinear for that hint, else box), in
    // 32-bit ARGB whatever format is asked.
    HRESULT CreateBitmapFromImage(const ImagingFactoryImage &image, std::uint32_t width, std::uint32_t height,
                                  PixelFormat format, InterpolationHint hint, ImagePtr &bitmap) const;
    HRESULT GetInstalledEncoders(std::vector<EncoderInfo> &encoders) const;
    // The encoder whose type is given (as found by GetInstalledEncoders).
    HRESULT CreateImageEncoderToFile(ImageType encoder, std::u16string_view cePath, EncoderPtr &result) const;
    HRESULT CreateImageEncoderToStream(ImageType encoder, std::vector<std::uint8_t> *stream, EncoderPtr &result) const;
};

} // namespace platform::imaging
