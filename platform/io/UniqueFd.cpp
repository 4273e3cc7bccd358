#include "platform/io/UniqueFd.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

namespace platform::io {
namespace {

// `transfer` moves at most `size` bytes from `data` and answers as write(2) does.
template <typename Transfer>
bool TransferAll(const char *data, std::size_t size, Transfer transfer) noexcept
{
    while (size > 0) {
        const ssize_t done = transfer(data, size);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        data += done;
        size -= static_cast<std::size_t>(done);
    }
    return true;
}

} // namespace

void UniqueFd::Reset(int fd) noexcept
{
    if (m_fd >= 0 && m_fd != fd)
        ::close(m_fd);
    m_fd = fd;
}

bool UniqueFd::WriteAll(int fd, const void *data, std::size_t size) noexcept
{
    return TransferAll(static_cast<const char *>(data), size,
                       [fd](const char *from, std::size_t count) { return ::write(fd, from, count); });
}

bool UniqueFd::SendAll(int fd, const void *data, std::size_t size) noexcept
{
    return TransferAll(static_cast<const char *>(data), size,
                       [fd](const char *from, std::size_t count) { return ::send(fd, from, count, MSG_NOSIGNAL); });
}

long UniqueFd::ReadUpTo(int fd, void *data, std::size_t size) noexcept
{
    std::size_t filled = 0;
    while (filled < size) {
        const ssize_t got = ::read(fd, static_cast<char *>(data) + filled, size - filled);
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

UniqueFd::ReadEnd UniqueFd::ReadAll(int fd, std::string &bytes, std::size_t limit, std::size_t sizeHint)
{
    bytes.clear();
    // One byte past the limit tells a longer source from one of just the limit.
    const std::size_t wanted = limit == std::numeric_limits<std::size_t>::max() ? limit : limit + 1;
    constexpr std::size_t kFirstChunk = 4096;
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
        if (filled < bytes.size() || filled >= wanted)
            break; // the end, or one byte past the limit
        bytes.resize(std::min(wanted, bytes.size() * 2));
    }
    if (end == ReadEnd::End && filled > limit) {
        end = ReadEnd::Limit;
        filled = limit;
    }
    bytes.resize(filled);
    return end;
}

} // namespace platform::io
