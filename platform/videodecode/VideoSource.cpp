/*
 * Serves one borrowed file descriptor to the demuxer through an AVIOContext whose callbacks are
 * Read and Seek. Read charges what it delivers to the budget of the last Allow; once that is spent
 * it fails and leaves a reason in Refusal, which VideoReader passes on. The budget starts at zero,
 * so Allow has to come before the first read through the context.
 */
#include "platform/videodecode/VideoSource.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace platform::videodecode {

namespace {

constexpr int kBufferBytes = 32 * 1024;

} // namespace

VideoSource::VideoSource(int fd, std::int64_t size) : m_fd(fd), m_size(size < 0 ? 0 : size)
{
    auto *buffer = static_cast<unsigned char *>(av_malloc(kBufferBytes));
    if (!buffer)
        return;
    m_context = avio_alloc_context(buffer, kBufferBytes, 0, this, &VideoSource::Read, nullptr, &VideoSource::Seek);
    // On failure the buffer still belongs to this constructor; Context() then stays null, which
    // OpenDemuxer checks.
    if (!m_context)
        av_free(buffer);
}

VideoSource::~VideoSource()
{
    if (m_context) {
        // Freed through the context's own field, since libavformat may have replaced the buffer,
        // and avio_context_free does not free it.
        av_freep(&m_context->buffer);
        avio_context_free(&m_context);
    }
}

void VideoSource::Allow(std::int64_t budget, const char *what)
{
    m_left = m_allowed = budget;
    m_what = what;
    m_refusal.clear();
}

int VideoSource::ReadAt(std::int64_t offset, void *buffer, int count) const
{
    int done = 0;
    // pread may return fewer bytes than asked, so the loop runs on to `count` or the end of the
    // file; m_position is not touched.
    while (done < count) {
        const ssize_t n =
            ::pread(m_fd, static_cast<char *>(buffer) + done, static_cast<std::size_t>(count - done), offset + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += static_cast<int>(n);
    }
    return done;
}

int VideoSource::Read(void *opaque, std::uint8_t *buffer, int size)
{
    auto *source = static_cast<VideoSource *>(opaque);
    if (source->m_position >= source->m_size)
        return AVERROR_EOF;
    if (source->m_left <= 0) {
        if (source->m_refusal.empty()) {
            char text[128];
            std::snprintf(text, sizeof text, "more than %lld MiB of the file for %s",
                          static_cast<long long>(source->m_allowed >> 20), source->m_what);
            source->m_refusal = text;
        }
        return AVERROR(EFBIG);
    }
    std::int64_t want = size;
    // With 32768 bytes asked, 5000 left in the file and 1000 in the budget, 1000 are read.
    want = std::min(want, source->m_left);
    want = std::min(want, source->m_size - source->m_position);
    const int n = source->ReadAt(source->m_position, buffer, static_cast<int>(want));
    if (n < 0)
        return AVERROR(EIO);
    if (n == 0)
        return AVERROR_EOF;
    source->m_position += n;
    source->m_left -= n;
    return n;
}

std::int64_t VideoSource::Seek(void *opaque, std::int64_t offset, int whence)
{
    auto *source = static_cast<VideoSource *>(opaque);
    std::int64_t to = -1;
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE: return source->m_size;
    case SEEK_SET: to = offset; break;
    case SEEK_CUR: to = source->m_position + offset; break;
    case SEEK_END: to = source->m_size + offset; break;
    default: return AVERROR(EINVAL);
    }
    if (to < 0)
        return AVERROR(EINVAL);
    // A position past the end is accepted; the next Read reports the end of the file.
    source->m_position = to;
    return to;
}

} // namespace platform::videodecode
