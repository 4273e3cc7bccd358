// The GIF walker reads the blocks of any picture handed to the imaging factory or
// the imaging kit before they are decoded: any bytes must be walked to an end
// without reading past them, each frame taking bytes of its own.
#include "platform/imaging/GifWalker.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // An exact-size copy, so that any read past the end is caught.
    std::vector<std::uint8_t> copy(data, data + size);
    platform::imaging::GifWalker walker(copy.data(), copy.size());
    platform::imaging::GifWalker::Frame frame;
    std::size_t frames = 0;
    while (walker.NextFrame(frame))
        ++frames;
    if (frames > size / 10 || walker.Stopped() == platform::imaging::GifWalker::Stop::Walking)
        std::abort();
    return 0;
}
