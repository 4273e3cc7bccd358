#pragma once
// A video file read frame after frame, each frame scaled to fit a box as 16-bit
// RGB 5-6-5 pixels (part of the video decoder module). A hostile file may claim
// any size or hold anything: sides are checked before a frame is scaled, and
// each frame gives up after a bounded number of packets.
#include <memory>

#include "platform/imagingkit/VideoFrame.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;

namespace platform::videodecode {

class VideoReader {
public:
    ~VideoReader();
    VideoReader(const VideoReader &) = delete;
    VideoReader &operator=(const VideoReader &) = delete;

    // Null when the file holds no video stream this build decodes.
    static std::unique_ptr<VideoReader> Open(const char *hostPath);
    // The next frame fitted into the box, and how long it stays before the next
    // one (milliseconds); false at the end of the video or where it is damaged.
    bool Next(int boxWidth, int boxHeight, imagingkit::VideoFrame &frame, int &durationMs);

private:
    VideoReader() = default;
    bool Decode();

    AVFormatContext *m_format = nullptr;
    AVCodecContext *m_decoder = nullptr;
    AVFrame *m_picture = nullptr;
    AVPacket *m_packet = nullptr;
    int m_stream = -1;
    int m_frameMs = 0;
    bool m_flushed = false;
};

} // namespace platform::videodecode
