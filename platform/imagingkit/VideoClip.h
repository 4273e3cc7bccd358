#pragma once
// A video played frame after frame: each frame fitted into a box as 16-bit
// RGB 5-6-5 pixels, with how long it is shown. Sound is not played.
#include <memory>
#include <string_view>

#include "platform/imagingkit/VideoFrame.h"

namespace platform::imagingkit {

struct VideoModule;

class VideoClip {
public:
    ~VideoClip();
    VideoClip(const VideoClip &) = delete;
    VideoClip &operator=(const VideoClip &) = delete;

    // Null when the file is missing, no regular file, or holds no video this
    // phone decodes.
    static std::unique_ptr<VideoClip> Open(std::u16string_view cePath);
    // The next frame and how long it stays (milliseconds); false at the end of
    // the video or where it is damaged.
    bool Next(int boxWidth, int boxHeight, VideoFrame &frame, int &durationMs);

private:
    VideoClip(const VideoModule *module, void *reader) : m_module(module), m_reader(reader) {}

    const VideoModule *m_module;
    void *m_reader;
};

} // namespace platform::imagingkit
