#pragma once
// The video thumbnail maker: the first frame of a video, scaled to fit the
// requested size, as 16-bit pixels.
#include <mutex>
#include <string_view>

#include "platform/imagingkit/VideoFrame.h"

namespace Trelin::Services::CameraAlbum {

class CQxvVideoThumnail {
public:
    // width and height in: the box; out: the frame's size.
    bool GrabThumbnail(std::u16string_view path, platform::imagingkit::VideoFrame &frame, int &width, int &height);

private:
    std::mutex m_lock;
    bool m_requested = false;
};

} // namespace Trelin::Services::CameraAlbum
