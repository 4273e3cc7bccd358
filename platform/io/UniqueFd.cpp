/*
 * Moves whole buffers through a descriptor although a single system call may move less or be
 * interrupted. The writing forms share one loop and the bounded reads share another; each passes
 * in a lambda that makes the system call, and the loop hands it the running total so that the
 * positioned forms can advance their offset. ReadAll builds on ReadUpTo, growing a string until
 * the end or the limit shows itself.
 */
#include "platform/io/UniqueFd.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

namespace platform::io {
namespace {

// `transfer` moves at most `size` bytes from `data`, `done` bytes into the whole,
// and answers as write(2) does.
template <typename Transfer>
bool TransferAll(const char *data, std::size_t size, Transfer transfer) noexcept
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t moved = transfer(data + done, size - done, done);
        // An interrupted call moved nothing, so the same range is tried again with `done`
        // unchanged.
        if (moved < 0 && errno == EINTR)
            continue;
        // Zero counts as failure too, since a transfer that keeps taking nothing would loop here
        // forever. A `size` of zero never enters the loop and succeeds.
        if (moved <= 0)
            return false;
        done += static_cast<std::size_t>(moved);
    }
    return true;
}

// `read` fills at most `size` bytes at `data`, `filled` bytes into the whole, and
// answers as read(2) does: the count, fewer only at the end, or -1.
template <typename Read>
long FillUpTo(char *data, std::size_t size, Read read) noexcept
{
    std::size_t filled = 0;
    while (filled < size) {
        const ssize_t got = read(data + filled, size - filled, filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    return static_cast<long>(filled);
}

} // namespace

void UniqueFd::Reset(int fd) noexcept
{
    // Resetting to the descriptor already held must not close it, or m_fd would go on naming a
    // closed number.
    if (m_fd >= 0 && m_fd != fd)
        ::close(m_fd);
    m_fd = fd;
}

bool UniqueFd::WriteAll(int fd, const void *data, std::size_t size) noexcept
{
    return TransferAll(static_cast<const char *>(data), size,
                       [fd](const char *from, std::size_t count, std::size_t) { return ::write(fd, from, count); });
}

bool UniqueFd::WriteAllAt(int fd, const void *data, std::size_t size, std::uint64_t offset) noexcept
{
    return TransferAll(static_cast<const char *>(data), size,
                       [fd, offset](const char *from, std::size_t count, std::size_t done) {
                           return ::pwrite(fd, from, count, static_cast<off_t>(offset + done));
                       });
}

bool UniqueFd::SendAll(int fd, const void *data, std::size_t size) noexcept
{
    return TransferAll(static_cast<const char *>(data), size, [fd](const char *from, std::size_t count, std::size_t) {
        return ::send(fd, from, count, MSG_NOSIGNAL);
    });
}

long UniqueFd::ReadUpTo(int fd, void *data, std::size_t size) noexcept
{
    return FillUpTo(static_cast<char *>(data), size,
                    [fd](char *to, std::size_t count, std::size_t) { return ::read(fd, to, count); });
}

long UniqueFd::ReadUpToAt(int fd, void *data, std::size_t size, std::uint64_t offset) noexcept
{
    return FillUpTo(static_cast<char *>(data), size, [fd, offset](char *to, std::size_t count, std::size_t filled) {
        return ::pread(fd, to, count, static_cast<off_t>(offset + filled));
    });
}

UniqueFd::ReadEnd UniqueFd::ReadAll(int fd, std::string &bytes, std::size_t limit, std::size_t sizeHint)
{
    bytes.clear();
    // One byte past the limit tells a longer source from one of just the limit.
    const std::size_t wanted = limit == std::numeric_limits<std::size_t>::max() ? limit : limit + 1;
    constexpr std::size_t kFirstChunk = 4096;
    // The byte past the hint lets the first read come up short and so prove the end. With a hint
    // of 5000 and a limit of 10000 the buffer is 5001 bytes, and a 5000-byte file ends without
    // growing it. The comparison also keeps the addition from overflowing.
    const std::size_t expected = sizeHint < wanted ? sizeHint + 1 : wanted;
    bytes.resize(std::min(wanted, std::max(expected, kFirstChunk)));
    std::size_t filled = 0;
    ReadEnd end = ReadEnd::End;
    for (;;) {
        const long got = ReadUpTo(fd, bytes.data() + filled, bytes.size() - filled);
        if (got < 0) {
            end = ReadEnd::Failed;
            break;
        }
        filled += static_cast<std::size_t>(got);
        // ReadUpTo fills the buffer unless the source ends, so a short count needs no further read
        // to confirm it.
        if (filled < bytes.size() || filled >= wanted)
            break; // the end, or one byte past the limit
        // With no hint and a limit of 10000 the buffer grows from 4096 to 8192 and then to 10001.
        bytes.resize(std::min(wanted, bytes.size() * 2));
    }
    // The extra byte has served as proof that there is more, and is cut off again here.
    if (end == ReadEnd::End && filled > limit) {
        end = ReadEnd::Limit;
        filled = limit;
    }
    bytes.resize(filled);
    return end;
}

} // namespace platform::io
