// The engine reads PNG pictures from outside (movies' images) itself: any bytes
// must be refused or decoded to the size they declare, within a texture's sides.
#include "tavra/src/PngTexture.h"
#include "tavra/include/Image.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A copy of exactly the input, so that a read past it is caught.
    const std::vector<std::uint8_t> bytes(data, data + size);
    tavra::PngTexture::Pixels pixels;
    if (!tavra::PngTexture::Decode(bytes.data(), bytes.size(), pixels)) {
        if (!pixels.rows.empty())
            std::abort();
        return 0;
    }
    if (pixels.width < 1 || pixels.height < 1 || pixels.width > tavra::Image::kMaxTextureSide ||
        pixels.height > tavra::Image::kMaxTextureSide || (pixels.depth != 24 && pixels.depth != 32) ||
        pixels.rows.size() != pixels.pitch * std::size_t(pixels.height))
        std::abort();
    return 0;
}
