#include "platform/videodecode/VideoReader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>

namespace platform::videodecode {

namespace {

// A hostile file may claim any size; no frame shown is decoded from a larger one.
constexpr int kMaxSide = 8192;
// Packets read for one frame before giving up on it.
constexpr int kMaxPackets = 512;
// A frame stays at least this long, and at most this long, whatever the file says.
constexpr int kShortestFrameMs = 10;
constexpr int kLongestFrameMs = 1000;
constexpr int kUsualFrameMs = 40;

int FrameMs(AVRational rate)
{
    if (rate.num <= 0 || rate.den <= 0)
        return kUsualFrameMs;
    const long long ms = (1000LL * rate.den + rate.num / 2) / rate.num;
    return static_cast<int>(std::clamp<long long>(ms, kShortestFrameMs, kLongestFrameMs));
}

} // namespace

VideoReader::~VideoReader()
{
    av_packet_free(&m_packet);
    av_frame_free(&m_picture);
    avcodec_free_context(&m_decoder);
    if (m_format)
        avformat_close_input(&m_format);
}

std::unique_ptr<VideoReader> VideoReader::Open(const char *hostPath)
{
    if (!hostPath)
        return nullptr;
    av_log_set_level(AV_LOG_QUIET);
    std::unique_ptr<VideoReader> reader(new VideoReader());
    if (avformat_open_input(&reader->m_format, hostPath, nullptr, nullptr) != 0) {
        reader->m_format = nullptr;
        return nullptr;
    }
    if (avformat_find_stream_info(reader->m_format, nullptr) < 0)
        return nullptr;
    reader->m_stream = av_find_best_stream(reader->m_format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (reader->m_stream < 0)
        return nullptr;
    const AVStream *stream = reader->m_format->streams[reader->m_stream];
    const AVCodecParameters *parameters = stream->codecpar;
    const AVCodec *codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec || parameters->width <= 0 || parameters->height <= 0 || parameters->width > kMaxSide ||
        parameters->height > kMaxSide)
        return nullptr;
    reader->m_decoder = avcodec_alloc_context3(codec);
    if (!reader->m_decoder || avcodec_parameters_to_context(reader->m_decoder, parameters) < 0 ||
        avcodec_open2(reader->m_decoder, codec, nullptr) < 0)
        return nullptr;
    reader->m_picture = av_frame_alloc();
    reader->m_packet = av_packet_alloc();
    if (!reader->m_picture || !reader->m_packet)
        return nullptr;
    reader->m_frameMs = FrameMs(stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate);
    return reader;
}

bool VideoReader::Decode()
{
    if (avcodec_receive_frame(m_decoder, m_picture) == 0)
        return true;
    for (int read = 0; !m_flushed; ++read) {
        if (read == kMaxPackets || av_read_frame(m_format, m_packet) < 0) {
            // The end, or no frame where one should be: what the decoder still
            // holds comes out after a flush, and nothing is read after it.
            m_flushed = true;
            avcodec_send_packet(m_decoder, nullptr);
            break;
        }
        const bool ours = m_packet->stream_index == m_stream;
        const int sent = ours ? avcodec_send_packet(m_decoder, m_packet) : 0;
        av_packet_unref(m_packet);
        if (ours && sent >= 0 && avcodec_receive_frame(m_decoder, m_picture) == 0)
            return true;
    }
    return m_flushed && avcodec_receive_frame(m_decoder, m_picture) == 0;
}

bool VideoReader::Next(int boxWidth, int boxHeight, imagingkit::VideoFrame &frame, int &durationMs)
{
    frame = imagingkit::VideoFrame();
    durationMs = 0;
    if (boxWidth <= 0 || boxHeight <= 0 || !Decode())
        return false;
    if (m_picture->width <= 0 || m_picture->height <= 0 || m_picture->width > kMaxSide || m_picture->height > kMaxSide)
        return false;
    const double scale =
        std::min(static_cast<double>(boxWidth) / m_picture->width, static_cast<double>(boxHeight) / m_picture->height);
    frame.width = std::max(1, static_cast<int>(m_picture->width * scale + 0.5));
    frame.height = std::max(1, static_cast<int>(m_picture->height * scale + 0.5));
    frame.stride = (frame.width * 2 + 3) & ~3;
    SwsContext *sws =
        sws_getContext(m_picture->width, m_picture->height, static_cast<AVPixelFormat>(m_picture->format), frame.width,
                       frame.height, AV_PIX_FMT_RGB565LE, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!sws) {
        frame = imagingkit::VideoFrame();
        return false;
    }
    frame.pixels.assign(static_cast<std::size_t>(frame.stride) * frame.height, 0);
    std::uint8_t *planes[4] = {frame.pixels.data(), nullptr, nullptr, nullptr};
    int strides[4] = {frame.stride, 0, 0, 0};
    sws_scale(sws, m_picture->data, m_picture->linesize, 0, m_picture->height, planes, strides);
    sws_freeContext(sws);
    durationMs = m_frameMs;
    return true;
}

} // namespace platform::videodecode
