// Pictures in the album are outside data: the animation test walks any bytes
// without reading past them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "services/camera_album/MediaKind.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // An exact-size copy, so that any read past the end is caught.
    std::vector<std::uint8_t> copy(data, data + size);
    Trelin::Services::CameraAlbum::IsAnimatedGif(copy.data(), copy.size());
    return 0;
}
