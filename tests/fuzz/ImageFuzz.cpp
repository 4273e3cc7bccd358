// Pictures come from outside (contact pictures, movies' images): any bytes must be
// refused or decoded, and the size an icon or a GIF declares is read from the bytes
// there are, never from past them.
#include "tavra/include/Image.h"
#include "tavra/include/ImageFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = tavra::InitializeImageLibrary();
    (void)started;
    // A copy of exactly the input, so that a read past it is caught.
    std::vector<unsigned char> bytes(data, data + size);
    if (bytes.empty())
        return 0;
    for (FREE_IMAGE_FORMAT format : {FIF_ICO, FIF_GIF}) {
        FIMEMORY *memory = FreeImage_OpenMemory(bytes.data(), DWORD(bytes.size()));
        int width = 0, height = 0;
        if (tavra::ReadDeclaredSize(format, memory, width, height) && (width < 0 || height < 0))
            std::abort();
        FreeImage_CloseMemory(memory);
    }
    tavra::Image image;
    if (image.LoadMemory(bytes.data(), bytes.size()) &&
        (image.GetWidth() > tavra::Image::MaxImageSide() || image.GetHeight() > tavra::Image::MaxImageSide()))
        std::abort();
    return 0;
}
