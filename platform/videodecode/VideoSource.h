#pragma once
// The one file a video is read from, handed to the demuxer as its own I/O (part
// of the video decoder module): the demuxer reads this descriptor and nothing
// else, no name and no protocol, and no more bytes than it was allowed since the
// last Allow, so a frame that claims a huge size is refused while it is read
// instead of being read whole.
#include <cstdint>
#include <string>

struct AVIOContext;

namespace platform::videodecode {

class VideoSource {
public:
    // Borrows the descriptor of a regular file of `size` bytes, which must stay
    // open while the source lives.
    VideoSource(int fd, std::int64_t size);
    ~VideoSource();
    VideoSource(const VideoSource &) = delete;
    VideoSource &operator=(const VideoSource &) = delete;

    // Null when it could not be made.
    AVIOContext *Context() const { return m_context; }
    std::int64_t Size() const { return m_size; }
    // From now on at most `budget` more bytes are read; `what` names what they
    // are for in the refusal ("the headers", "one frame").
    void Allow(std::int64_t budget, const char *what);
    // Why a read was refused since the last Allow; empty when none was.
    const std::string &Refusal() const { return m_refusal; }
    // Up to `count` bytes from `offset`, outside the budget (the first bytes that
    // tell the container); fewer at the end, -1 on an error.
    int ReadAt(std::int64_t offset, void *buffer, int count) const;

private:
    static int Read(void *opaque, std::uint8_t *buffer, int size);
    static std::int64_t Seek(void *opaque, std::int64_t offset, int whence);

    int m_fd;
    std::int64_t m_size;
    std::int64_t m_position = 0;
    std::int64_t m_left = 0;
    std::int64_t m_allowed = 0;
    const char *m_what = "";
    std::string m_refusal;
    AVIOContext *m_context = nullptr;
};

} // namespace platform::videodecode
