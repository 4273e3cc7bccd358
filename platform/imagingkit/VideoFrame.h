#pragma once
// The first picture of a video file, scaled to fit a box and kept as 16-bit
// RGB 5-6-5 pixels, top row first (the album's video thumbnails).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::imagingkit {

struct VideoFrame {
    int width = 0;
    int height = 0;
    int stride = 0; // bytes per row
    std::vector<std::uint8_t> pixels;
};

// False when the video cannot be opened (see VideoClip::Open) or its first frame
// cannot be decoded or is refused; the frame then stays empty and `why`, when
// given, says why.
bool DecodeFirstVideoFrame(std::u16string_view cePath, int boxWidth, int boxHeight, VideoFrame &frame,
                           std::string *why = nullptr);

} // namespace platform::imagingkit
