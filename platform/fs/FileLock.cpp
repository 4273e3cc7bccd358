#include "platform/fs/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform::fs {

int Flock(int fd, int operation) noexcept
{
    int rc;
    do {
        rc = ::flock(fd, operation);
    } while (rc != 0 && errno == EINTR);
    return rc;
}

int HoldExclusive(int fd) noexcept
{
    if (fd < 0)
        return -1;
    if (Flock(fd, LOCK_EX) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int OpenLockFile(const std::string &hostPath) noexcept
{
    // No link is followed and nothing waits on a FIFO: only a regular file is opened.
    const int fd = ::open(hostPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    struct stat about {};
    if (fd >= 0 && (::fstat(fd, &about) != 0 || !S_ISREG(about.st_mode))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int OpenExclusive(const std::string &hostPath) noexcept
{
    return HoldExclusive(OpenLockFile(hostPath));
}

} // namespace platform::fs
