#pragma once
// A video played frame after frame: each frame fitted into a box as 16-bit
// RGB 5-6-5 pixels, with how long it is shown. Sound is not played. The file is
// opened here (VideoFile.h) and the decoder module reads only it.
#include <memory>
#include <string>
#include <string_view>

#include "platform/imagingkit/VideoFile.h"
#include "platform/imagingkit/VideoFrame.h"

namespace platform::imagingkit {

struct VideoModule;

class VideoClip {
public:
    ~VideoClip();
    VideoClip(const VideoClip &) = delete;
    VideoClip &operator=(const VideoClip &) = delete;

    // Null when the file is missing, no regular file, leads out of the device
    // root, is no video of the album's containers or claims more than a video
    // may; `why`, when given, then says which.
    static std::unique_ptr<VideoClip> Open(std::u16string_view cePath, std::string *why = nullptr);
    // The next frame and how long it stays (milliseconds); false at the end of
    // the video or where it is damaged or refused (Refusal then says why).
    bool Next(int boxWidth, int boxHeight, VideoFrame &frame, int &durationMs);
    const std::string &Refusal() const { return m_refusal; }

private:
    VideoClip(const VideoModule *module, VideoFile file, void *reader)
        : m_module(module), m_file(std::move(file)), m_reader(reader)
    {}

    const VideoModule *m_module;
    VideoFile m_file;
    void *m_reader;
    std::string m_refusal;
};

} // namespace platform::imagingkit
