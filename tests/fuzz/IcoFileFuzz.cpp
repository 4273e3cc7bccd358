// Icons come from ICO files anywhere in the device root (beside programs, in
// folders): any bytes must become an icon of a size the file declared, or a refusal
// with a reason.
#include "platform/gdi/Icon.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string error;
    auto icon = platform::gdi::Icon::FromIcoData(data, size, 32, &error);
    if (icon) {
        if (icon->Width() < 1 || icon->Width() > 256 || icon->Height() < 1 || icon->Height() > 256)
            std::abort();
        // Every pixel is readable.
        std::uint32_t sum = 0;
        for (int y = 0; y < icon->Height(); ++y)
            for (int x = 0; x < icon->Width(); ++x)
                sum += icon->Colour(x, y) + (icon->Transparent(x, y) ? 1 : 0);
        (void)sum;
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
