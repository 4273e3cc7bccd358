// Pictures in the album are outside data: the imaging kit decodes, turns, crops
// and renders any bytes, or refuses them, at bounded memory.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/imagingkit/KitPicture.h"

using namespace platform::imagingkit;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    int format = 0;
    if (DetectFormat(data, size, format) != KIT_OK)
        return 0;
    int result = 0;
    auto picture = KitPicture::FromMemory(data, size, format, result);
    if (!picture)
        return 0;
    if (picture->Width() <= 0 || picture->Height() <= 0 ||
        static_cast<long long>(picture->Width()) * picture->Height() > kMaxPixels)
        __builtin_trap();
    if (static_cast<long long>(picture->Width()) * picture->Height() > 4 * 1024 * 1024)
        return 0;
    picture->Rotate(ROTATE_90);
    picture->Crop(0, 0, (picture->Width() + 1) / 2, (picture->Height() + 1) / 2);
    std::vector<std::uint16_t> out(64 * 32);
    picture->Render(out.data(), 64, 32, 128, PIXEL_RGB565);
    return 0;
}
