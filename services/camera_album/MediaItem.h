#pragma once
// One file of the album's media list.
#include <cstdint>
#include <string>

namespace Trelin::Services::CameraAlbum {

struct MediaItem {
    std::u16string path;
    std::u16string property2;
    std::int32_t property0 = 0;
    std::int32_t property1 = 0;
    std::int32_t kind = 0;
    std::int32_t playable = 0;
    // The file as it was when listed: a picture replaced under the same name
    // differs here, and its thumbnail is made again.
    std::uintmax_t size = 0;
    std::int64_t modified = 0; // nanoseconds on the file system's clock
};

} // namespace Trelin::Services::CameraAlbum
