// Image files for home-screen items (the shell item's logo) come from the device root:
// any bytes must become a bitmap of bounded size or a refusal.
#include "platform/today/ImageFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string error;
    auto bitmap = platform::today::ImageFile::Decode(data, size, &error);
    if (bitmap) {
        if (bitmap->Width() > platform::today::ImageFile::kMaxSide ||
            bitmap->Height() > platform::today::ImageFile::kMaxSide)
            std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
