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
};

} // namespace Trelin::Services::CameraAlbum
