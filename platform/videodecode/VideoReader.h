#pragma once
// A video file read frame after frame, each frame scaled to fit a box as 16-bit
// RGB 5-6-5 pixels (part of the video decoder module). A hostile file may claim
// any size or hold anything: only the album's containers are opened, from the
// one descriptor given and nothing else; the headers, each frame's bytes and
// each frame's picture are bounded before they are read or decoded (see
// platform/imagingkit/VideoLimits.h), as is what the demuxer would build from the
// headers (MovieBoxes.h), and each frame gives up after a bounded number of
// packets. No block the video libraries allocate exceeds what a frame needs.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/imagingkit/VideoFrame.h"

struct AVCodec;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVInputFormat;
struct AVPacket;

namespace platform::videodecode {

class VideoSource;

class VideoReader {
public:
    ~VideoReader();
    VideoReader(const VideoReader &) = delete;
    VideoReader &operator=(const VideoReader &) = delete;

    // Reads the regular file of `size` bytes open as `fd` (borrowed: it must stay
    // open while the reader lives). Null, with the reason in `why`, when it is not
    // one of the album's containers, holds no video stream this build decodes, or
    // claims more than its bounds.
    static std::unique_ptr<VideoReader> Open(int fd, std::int64_t size, std::string &why);
    // The next frame fitted into the box, and how long it stays before the next
    // one (milliseconds); false at the end of the video or where it is damaged or
    // refused (Refusal then says why).
    bool Next(int boxWidth, int boxHeight, imagingkit::VideoFrame &frame, int &durationMs);
    // Why the file was given up on; empty at its plain end.
    const std::string &Refusal() const { return m_refusal; }

private:
    VideoReader() = default;
    bool OpenFile(int fd, std::int64_t size, std::string &why);
    // The steps of opening, each false or null with the reason in `why`: the
    // demuxer the file's first bytes choose (and, for a movie, whether its headers
    // fit their budget); the demuxer opened on the one file; the video stream's
    // decoder, once what the headers claim of its frames is checked; the decoder.
    const AVInputFormat *Container(int fd, std::int64_t size, std::string &why);
    bool OpenDemuxer(const AVInputFormat *format, std::string &why);
    const AVCodec *VideoStream(std::string &why);
    bool OpenDecoder(const AVCodec *codec, std::string &why);
    // Whether what an ISO media file's boxes claim fits the headers' budget.
    bool MovieFits(std::string &why) const;
    bool Decode();

    std::unique_ptr<VideoSource> m_source;
    AVFormatContext *m_format = nullptr;
    AVCodecContext *m_decoder = nullptr;
    AVFrame *m_picture = nullptr;
    AVPacket *m_packet = nullptr;
    int m_stream = -1;
    int m_frameMs = 0;
    bool m_flushed = false;
    std::string m_refusal;
};

} // namespace platform::videodecode
