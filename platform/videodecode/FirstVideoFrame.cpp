// The video decoder module: the only code that uses the video libraries. They
// bring about a hundred more libraries with them, so the platform library loads
// this module on the first video it is asked about, not at every program's start.
#include "platform/imagingkit/VideoFrame.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <memory>
#include <string>

namespace platform::imagingkit {

namespace {

struct FormatCloser {
    void operator()(AVFormatContext *c) const { avformat_close_input(&c); }
};
struct CodecCloser {
    void operator()(AVCodecContext *c) const { avcodec_free_context(&c); }
};
struct FrameCloser {
    void operator()(AVFrame *f) const { av_frame_free(&f); }
};
struct PacketCloser {
    void operator()(AVPacket *p) const { av_packet_free(&p); }
};

// A hostile file may claim any size; no thumbnail source is larger than this.
constexpr int kMaxSide = 8192;
// Packets read before giving up on a first frame.
constexpr int kMaxPackets = 512;

} // namespace

static bool DecodeFromHostFile(const char *path, int boxWidth, int boxHeight, VideoFrame &frame)
{
    frame = VideoFrame();
    if (!path || boxWidth <= 0 || boxHeight <= 0)
        return false;
    av_log_set_level(AV_LOG_QUIET);
    AVFormatContext *rawFormat = nullptr;
    if (avformat_open_input(&rawFormat, path, nullptr, nullptr) != 0)
        return false;
    std::unique_ptr<AVFormatContext, FormatCloser> format(rawFormat);
    if (avformat_find_stream_info(format.get(), nullptr) < 0)
        return false;
    const int stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream < 0)
        return false;
    const AVCodecParameters *parameters = format->streams[stream]->codecpar;
    const AVCodec *codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec || parameters->width <= 0 || parameters->height <= 0 || parameters->width > kMaxSide ||
        parameters->height > kMaxSide)
        return false;
    std::unique_ptr<AVCodecContext, CodecCloser> decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), parameters) < 0 ||
        avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return false;
    std::unique_ptr<AVFrame, FrameCloser> picture(av_frame_alloc());
    std::unique_ptr<AVPacket, PacketCloser> packet(av_packet_alloc());
    bool decoded = false;
    for (int read = 0; !decoded && read < kMaxPackets && av_read_frame(format.get(), packet.get()) >= 0; ++read) {
        if (packet->stream_index == stream && avcodec_send_packet(decoder.get(), packet.get()) >= 0)
            decoded = avcodec_receive_frame(decoder.get(), picture.get()) == 0;
        av_packet_unref(packet.get());
    }
    if (!decoded) {
        avcodec_send_packet(decoder.get(), nullptr);
        decoded = avcodec_receive_frame(decoder.get(), picture.get()) == 0;
    }
    if (!decoded || picture->width <= 0 || picture->height <= 0 || picture->width > kMaxSide ||
        picture->height > kMaxSide)
        return false;
    const double scale = std::min(static_cast<double>(boxWidth) / picture->width,
                                  static_cast<double>(boxHeight) / picture->height);
    frame.width = std::max(1, static_cast<int>(picture->width * scale + 0.5));
    frame.height = std::max(1, static_cast<int>(picture->height * scale + 0.5));
    frame.stride = (frame.width * 2 + 3) & ~3;
    SwsContext *sws = sws_getContext(picture->width, picture->height, static_cast<AVPixelFormat>(picture->format),
                                     frame.width, frame.height, AV_PIX_FMT_RGB565LE, SWS_BILINEAR, nullptr, nullptr,
                                     nullptr);
    if (!sws) {
        frame = VideoFrame();
        return false;
    }
    frame.pixels.assign(static_cast<std::size_t>(frame.stride) * frame.height, 0);
    std::uint8_t *planes[4] = {frame.pixels.data(), nullptr, nullptr, nullptr};
    int strides[4] = {frame.stride, 0, 0, 0};
    sws_scale(sws, picture->data, picture->linesize, 0, picture->height, planes, strides);
    sws_freeContext(sws);
    return true;
}

} // namespace platform::imagingkit

// The module's one entry (see VideoFrame.cpp): C linkage, so that the library
// that loads it finds it by a plain name.
extern "C" __attribute__((visibility("default"))) bool
trelin_video_first_frame(const char *hostPath, int boxWidth, int boxHeight, platform::imagingkit::VideoFrame *frame)
{
    return frame && platform::imagingkit::DecodeFromHostFile(hostPath, boxWidth, boxHeight, *frame);
}
