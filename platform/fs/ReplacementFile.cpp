#include "platform/fs/ReplacementFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fs/CePath.h"

namespace platform::fs {

ReplacementFile::~ReplacementFile()
{
    Discard();
}

bool ReplacementFile::Create(std::u16string_view targetCePath)
{
    Discard();
    m_target = HostPath(targetCePath);
    if (m_target.empty())
        return false;
    std::string pattern = m_target + ".part-XXXXXX";
    const int fd = mkostemp(pattern.data(), O_CLOEXEC); // mode 0600
    if (fd < 0)
        return false;
    m_fd = fd;
    m_temporary = pattern;
    return true;
}

bool ReplacementFile::Write(const void *data, std::size_t size)
{
    if (m_fd < 0 || (!data && size != 0))
        return false;
    const char *bytes = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t written = ::write(m_fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool ReplacementFile::Truncate()
{
    return m_fd >= 0 && ::ftruncate(m_fd, 0) == 0 && ::lseek(m_fd, 0, SEEK_SET) == 0;
}

bool ReplacementFile::Commit()
{
    if (m_fd < 0)
        return false;
    const bool synced = ::fsync(m_fd) == 0;
    const bool closed = ::close(m_fd) == 0;
    m_fd = -1;
    if (!synced || !closed || std::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
        ::unlink(m_temporary.c_str());
        m_temporary.clear();
        return false;
    }
    m_temporary.clear();
    return true;
}

void ReplacementFile::Discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.empty()) {
        ::unlink(m_temporary.c_str());
        m_temporary.clear();
    }
}

bool RemoveFile(std::u16string_view cePath)
{
    const std::string path = HostPath(cePath);
    return !path.empty() && ::unlink(path.c_str()) == 0;
}

bool PathExists(std::u16string_view cePath)
{
    struct stat info;
    const std::string path = HostPath(cePath);
    return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

} // namespace platform::fs
