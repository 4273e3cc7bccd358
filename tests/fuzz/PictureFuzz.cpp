// Pictures the imaging factory decodes come from the device root and from scripts:
// any bytes must decode to a picture within the factory's bounds, which then
// scales, or be refused.
#include "platform/imaging/ImagingFactory.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    namespace imaging = platform::imaging;
    const imaging::ImagingFactory factory;
    imaging::ImagePtr image;
    if (imaging::Failed(factory.CreateImageFromBuffer(data, size, image)))
        return 0;
    imaging::ImageInfo info;
    if (imaging::Failed(image->GetImageInfo(info)) || info.width > imaging::ImagingFactory::kMaxSide ||
        info.height > imaging::ImagingFactory::kMaxSide)
        std::abort();
    imaging::ImagePtr bitmap;
    if (imaging::Succeeded(factory.CreateBitmapFromImage(*image, 16, 16, imaging::PixelFormat32bppARGB,
                                                         imaging::InterpolationHint::Bilinear, bitmap))) {
        imaging::BitmapData locked;
        if (imaging::Failed(bitmap->LockBits(locked)) || locked.width != 16 || locked.height != 16)
            std::abort();
        bitmap->UnlockBits(locked);
    }
    return 0;
}
