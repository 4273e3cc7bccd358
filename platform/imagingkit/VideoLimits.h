#pragma once
// What a video file may ask of the phone, on both sides of the decoder module: a
// video is outside data, so its file, each frame's bytes and each frame's picture
// are bounded before they are read or decoded, as pictures are.
#include <cstdint>

namespace platform::imagingkit {

// No video file larger than this is opened (a phone's clip of several minutes is
// far smaller).
inline constexpr std::uint64_t kMaxVideoFileBytes = std::uint64_t(512) << 20;
// The headers (the container's index and tables) are read within this.
inline constexpr std::int64_t kMaxVideoHeaderBytes = std::int64_t(32) << 20;
// No packet of a frame is larger than this (a 4K frame is a few megabytes), and
// no frame takes more than kMaxVideoFrameBytes of the file to reach.
inline constexpr std::int64_t kMaxVideoPacketBytes = std::int64_t(16) << 20;
inline constexpr std::int64_t kMaxVideoFrameBytes = std::int64_t(32) << 20;
// No frame is decoded with more pixels than a 4K frame, nor a side beyond 4096.
inline constexpr int kMaxVideoSide = 4096;
inline constexpr std::int64_t kMaxVideoPixels = std::int64_t(4096) * 2304;

} // namespace platform::imagingkit
