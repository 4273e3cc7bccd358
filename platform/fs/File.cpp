#include "platform/fs/File.h"

#include "platform/fs/OpenPath.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform::fs {

File::~File()
{
    Close();
}

File::File(File &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_size(std::exchange(other.m_size, 0)),
      m_position(std::exchange(other.m_position, 0))
{
}

File &File::operator=(File &&other) noexcept
{
    if (this != &other) {
        Close();
        m_fd = std::exchange(other.m_fd, -1);
        m_size = std::exchange(other.m_size, 0);
        m_position = std::exchange(other.m_position, 0);
    }
    return *this;
}

bool File::Open(std::u16string_view cePath, Mode mode)
{
    return OpenHost(OpenPath(cePath), mode);
}

bool File::OpenHost(const std::string &hostPath, Mode mode)
{
    Close();
    int flags = O_CLOEXEC;
    switch (mode) {
    case Mode::Read: flags |= O_RDONLY; break;
    case Mode::Create: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    case Mode::Append: flags |= O_WRONLY | O_CREAT | O_APPEND; break;
    }
    int fd;
    do
        fd = ::open(hostPath.c_str(), flags, 0644);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    struct stat info;
    // Positions are 32-bit: a larger file, or one without a size, is refused rather than cut.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > INT_MAX) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_size = int(info.st_size);
    m_position = mode == Mode::Append ? m_size : 0;
    return true;
}

void File::Close() noexcept
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_size = 0;
    m_position = 0;
}

int File::Read(void *buffer, int count)
{
    if (m_fd < 0 || !buffer || count < 0)
        return -1;
    size_t done = 0;
    while (done < size_t(count)) {
        const ssize_t got = ::read(m_fd, static_cast<char *>(buffer) + done, size_t(count) - done);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (got == 0)
            break;
        done += size_t(got);
    }
    m_position += int(done);
    return int(done);
}

int File::Write(const void *buffer, int count)
{
    if (m_fd < 0 || !buffer || count < 0)
        return -1;
    if (count > INT_MAX - m_position)
        return -1;
    size_t done = 0;
    while (done < size_t(count)) {
        const ssize_t put = ::write(m_fd, static_cast<const char *>(buffer) + done, size_t(count) - done);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        done += size_t(put);
    }
    m_position += int(done);
    if (m_position > m_size)
        m_size = m_position;
    return int(done);
}

int File::Seek(int offset, Origin origin)
{
    if (m_fd < 0)
        return -1;
    const int whence = origin == Current ? SEEK_CUR : origin == End ? SEEK_END : SEEK_SET;
    const off_t at = ::lseek(m_fd, off_t(offset), whence);
    if (at < 0 || at > INT_MAX)
        return -1;
    m_position = int(at);
    return m_position;
}

} // namespace platform::fs
