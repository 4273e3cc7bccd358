#pragma once
// A picture the imaging factory decoded, or a bitmap it made from one: the
// factory's image and bitmap objects in one. Copies share nothing.
#include "platform/imaging/ImagingFactoryTypes.h"

#include <memory>
#include <vector>

struct FIBITMAP;

namespace platform::imaging {

class ImagingFactoryImage {
public:
    // Takes over the library's bitmap.
    ImagingFactoryImage(FIBITMAP *bitmap, ImageType type);
    ~ImagingFactoryImage();
    ImagingFactoryImage(const ImagingFactoryImage &) = delete;
    ImagingFactoryImage &operator=(const ImagingFactoryImage &) = delete;

    HRESULT GetImageInfo(ImageInfo &info) const;
    // A bitmap in 32-bit ARGB only; the whole picture, top row first, valid until
    // UnlockBits.
    HRESULT LockBits(BitmapData &data);
    HRESULT UnlockBits(const BitmapData &data);

    FIBITMAP *Bitmap() const noexcept { return m_bitmap; }

private:
    FIBITMAP *m_bitmap;
    ImageType m_type;
    std::vector<std::uint8_t> m_locked;
};

using ImagePtr = std::shared_ptr<ImagingFactoryImage>;

} // namespace platform::imaging
