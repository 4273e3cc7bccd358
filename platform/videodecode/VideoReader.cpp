#include "platform/videodecode/VideoReader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdio>
#include <limits>
#include <mutex>
#include <string_view>

#include "platform/imagingkit/VideoLimits.h"
#include "platform/videodecode/MovieBoxes.h"
#include "platform/videodecode/VideoContainer.h"
#include "platform/videodecode/VideoSource.h"

namespace platform::videodecode {

namespace {

using namespace imagingkit;

// Packets read for one frame before giving up on it.
constexpr int kMaxPackets = 512;
// A frame stays at least this long, and at most this long, whatever the file says.
constexpr int kShortestFrameMs = 10;
constexpr int kLongestFrameMs = 1000;
constexpr int kUsualFrameMs = 40;
// No block the video libraries allocate is larger than a frame of the largest
// size with four 16-bit channels needs: whatever a header makes the demuxer build
// that the checks before it do not foresee fails its allocation instead of taking
// the phone's memory.
constexpr std::size_t kLargestBlock = std::size_t(kMaxVideoPixels) * 8 + (std::size_t(1) << 20);

int FrameMs(AVRational rate)
{
    if (rate.num <= 0 || rate.den <= 0)
        return kUsualFrameMs;
    const long long ms = (1000LL * rate.den + rate.num / 2) / rate.num;
    return static_cast<int>(std::clamp<long long>(ms, kShortestFrameMs, kLongestFrameMs));
}

bool SizeFits(int width, int height)
{
    return width > 0 && height > 0 && width <= kMaxVideoSide && height <= kMaxVideoSide &&
           static_cast<std::int64_t>(width) * height <= kMaxVideoPixels;
}

// The demuxer is given this file alone: any other it asks for (a reference, a
// segment, a list's entry) is refused.
int NoOtherFile(AVFormatContext *, AVIOContext **, const char *, int, AVDictionary **)
{
    return AVERROR(EPERM);
}

std::string Text(const char *format, long long a, long long b = 0, long long c = 0)
{
    char text[160];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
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

std::unique_ptr<VideoReader> VideoReader::Open(int fd, std::int64_t size, std::string &why)
{
    why.clear();
    static std::once_flag once;
    std::call_once(once, [] {
        av_log_set_level(AV_LOG_QUIET);
        av_max_alloc(kLargestBlock);
    });
    std::unique_ptr<VideoReader> reader(new VideoReader());
    if (!reader->OpenFile(fd, size, why))
        return nullptr;
    return reader;
}

bool VideoReader::OpenFile(int fd, std::int64_t size, std::string &why)
{
    const AVInputFormat *format = Container(fd, size, why);
    const AVCodec *codec = format && OpenDemuxer(format, why) ? VideoStream(why) : nullptr;
    return codec && OpenDecoder(codec, why);
}

const AVInputFormat *VideoReader::Container(int fd, std::int64_t size, std::string &why)
{
    if (fd < 0 || size <= 0 || static_cast<std::uint64_t>(size) > kMaxVideoFileBytes) {
        why = "no file, or one larger than a video may be";
        return nullptr;
    }
    m_source = std::make_unique<VideoSource>(fd, size);
    std::uint8_t head[kContainerHeadBytes] = {};
    const int headSize = m_source->ReadAt(0, head, sizeof head);
    const char *demuxer = ContainerDemuxer(head, headSize < 0 ? 0 : static_cast<std::size_t>(headSize));
    const AVInputFormat *format = demuxer ? av_find_input_format(demuxer) : nullptr;
    if (!format) {
        why = "not a video the album plays (AVI, MP4, 3GP or 3G2)";
        return nullptr;
    }
    if (std::string_view(demuxer) == "mov" && !MovieFits(why))
        return nullptr;
    return format;
}

bool VideoReader::OpenDemuxer(const AVInputFormat *format, std::string &why)
{
    m_format = avformat_alloc_context();
    if (!m_format || !m_source->Context()) {
        why = "out of memory";
        return false;
    }
    m_format->pb = m_source->Context();
    m_format->flags |= AVFMT_FLAG_CUSTOM_IO;
    m_format->io_open = &NoOtherFile;
    AVDictionary *options = nullptr;
    av_dict_set(&options, "format_whitelist", kAllowedDemuxers, 0);
    // No protocol at all: the one file comes through the source.
    av_dict_set(&options, "protocol_whitelist", "", 0);
    m_source->Allow(kMaxVideoHeaderBytes, "the headers");
    // No name is opened here: the demuxer reads the descriptor the album opened
    // through the platform's file door (imagingkit's OpenVideoFile: a regular file
    // inside the device root, within kMaxVideoFileBytes), on the album's worker.
    const int opened = avformat_open_input(&m_format, "", format, &options);
    av_dict_free(&options);
    if (opened == 0)
        return true;
    m_format = nullptr;
    if (!m_source->Refusal().empty())
        why = m_source->Refusal();
    else if (opened == AVERROR(ENOMEM))
        why = "its headers ask for more memory than a video may take";
    else
        why = "its headers cannot be read";
    return false;
}

const AVCodec *VideoReader::VideoStream(std::string &why)
{
    m_stream = av_find_best_stream(m_format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (m_stream < 0) {
        why = "no video stream";
        return nullptr;
    }
    AVStream *stream = m_format->streams[m_stream];
    const AVCodecParameters *parameters = stream->codecpar;
    const AVCodec *codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec) {
        why = "its video is coded in a way this phone does not decode";
        return nullptr;
    }
    // Sides the headers claim are checked now; some containers leave them to the
    // stream, whose frames the decoder checks before it allocates them.
    const bool told = parameters->width > 0 || parameters->height > 0;
    if (told && !SizeFits(parameters->width, parameters->height)) {
        why = Text("its frames claim %lld x %lld pixels, more than a video may have", parameters->width,
                   parameters->height);
        return nullptr;
    }
    // Every frame the index announces is checked before any is read.
    for (int i = 0, n = avformat_index_get_entries_count(stream); i < n; ++i) {
        const AVIndexEntry *entry = avformat_index_get_entry(stream, i);
        if (entry && entry->size > kMaxVideoPacketBytes) {
            why = Text("its frame %lld claims %lld bytes, more than %lld MiB", i, entry->size,
                       kMaxVideoPacketBytes >> 20);
            return nullptr;
        }
    }
    return codec;
}

bool VideoReader::OpenDecoder(const AVCodec *codec, std::string &why)
{
    const AVStream *stream = m_format->streams[m_stream];
    m_decoder = avcodec_alloc_context3(codec);
    if (!m_decoder || avcodec_parameters_to_context(m_decoder, stream->codecpar) < 0) {
        why = "out of memory";
        return false;
    }
    // The decoder refuses a picture larger than this before it allocates it (a
    // frame may claim another size than its stream), and keeps to one thread.
    m_decoder->max_pixels = kMaxVideoPixels;
    m_decoder->thread_count = 1;
    if (avcodec_open2(m_decoder, codec, nullptr) < 0) {
        why = "its video decoder does not open";
        return false;
    }
    m_picture = av_frame_alloc();
    m_packet = av_packet_alloc();
    if (!m_picture || !m_packet) {
        why = "out of memory";
        return false;
    }
    m_frameMs = FrameMs(stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate);
    return true;
}

bool VideoReader::MovieFits(std::string &why) const
{
    // What the demuxer would build from the headers counts against their budget,
    // as what it reads of them does, over every track and fragment together (the
    // largest block it may allocate bounds one track's index, not their sum): each
    // sample claimed becomes an entry of the index and a composition offset, each
    // edit an entry of its own, each fragment an entry of the fragment index with
    // a record for every track, and a compressed movie box (never written by a
    // phone, and inflated to any size it declares) is not read at all.
    const MovieClaims claims = ClaimsOfMovie(*m_source, kMaxVideoHeaderBytes);
    constexpr std::uint64_t kBudget = kMaxVideoHeaderBytes;
    constexpr std::uint64_t kSampleBytes = sizeof(AVIndexEntry) + 8;
    constexpr std::uint64_t kEditBytes = 24;
    // A fragment's entry, and its block of per-track records with the
    // allocator's own header; a record is 56 bytes in the demuxer of today.
    constexpr std::uint64_t kFragmentBytes = 48;
    constexpr std::uint64_t kTrackRecordBytes = 64;
    auto shown = [](std::uint64_t count) {
        return static_cast<long long>(std::min<std::uint64_t>(count, std::numeric_limits<long long>::max()));
    };
    const bool indexFits = claims.samples <= kBudget / kSampleBytes && claims.edits <= kBudget / kEditBytes &&
                           claims.samples * kSampleBytes + claims.edits * kEditBytes <= kBudget;
    const std::uint64_t left = indexFits ? kBudget - claims.samples * kSampleBytes - claims.edits * kEditBytes : 0;
    const bool fragmentsFit =
        claims.fragments == 0 || (claims.tracks <= kBudget / kTrackRecordBytes &&
                                  claims.fragments <= left / (kFragmentBytes + claims.tracks * kTrackRecordBytes));
    if (claims.unread)
        why = "its headers cannot be read";
    else if (claims.tooManyBoxes)
        why = Text("more than %lld MiB of boxes in its headers", kMaxVideoHeaderBytes >> 20);
    else if (claims.compressed)
        why = "its movie header is compressed, which the album does not read";
    else if (!indexFits)
        why = Text("its tracks claim %lld samples and %lld edits, more than an index of %lld MiB holds",
                   shown(claims.samples), shown(claims.edits), kMaxVideoHeaderBytes >> 20);
    else if (!fragmentsFit)
        why = Text("its %lld fragments, each with a record for each of its %lld tracks, are more than an index of "
                   "%lld MiB holds",
                   shown(claims.fragments), shown(claims.tracks), kMaxVideoHeaderBytes >> 20);
    return why.empty();
}

bool VideoReader::Decode()
{
    if (avcodec_receive_frame(m_decoder, m_picture) == 0)
        return true;
    m_source->Allow(kMaxVideoFrameBytes, "one frame");
    for (int read = 0; !m_flushed; ++read) {
        const int got = read < kMaxPackets ? av_read_frame(m_format, m_packet) : AVERROR_EOF;
        const bool more = got >= 0;
        if (more && m_packet->size > kMaxVideoPacketBytes) {
            m_refusal = Text("a frame of %lld bytes, more than %lld MiB", m_packet->size, kMaxVideoPacketBytes >> 20);
            av_packet_unref(m_packet);
            return false;
        }
        if (!more) {
            if (!m_source->Refusal().empty()) {
                m_refusal = m_source->Refusal();
                return false;
            }
            if (got == AVERROR(ENOMEM)) {
                m_refusal = Text("a frame that asks for more than %lld MiB", kLargestBlock >> 20);
                return false;
            }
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
    if (boxWidth <= 0 || boxHeight <= 0 || !m_refusal.empty() || !Decode())
        return false;
    if (!SizeFits(m_picture->width, m_picture->height)) {
        m_refusal =
            Text("a frame of %lld x %lld pixels, more than a video may have", m_picture->width, m_picture->height);
        return false;
    }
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
