#pragma once
// Kinds of the album's files, by extension, and the GIF animation test.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Trelin::Services::CameraAlbum {

enum MediaKind : std::int32_t { KIND_NOT_LISTED = -1, KIND_PICTURE = 0, KIND_VIDEO = 1, KIND_GIF = 2 };

MediaKind GetMediaKind(std::u16string_view path);
// True when the GIF's bytes hold at least two images.
bool IsAnimatedGif(const std::uint8_t *data, std::size_t size);

} // namespace Trelin::Services::CameraAlbum
