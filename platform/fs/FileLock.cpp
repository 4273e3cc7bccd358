#include "platform/fs/FileLock.h"

#include "platform/fs/HostFile.h"

#include <sys/file.h>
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
    // The folder is taken as it is; at its place only a regular file is opened,
    // with no link followed and nothing waiting on a FIFO.
    try {
        const std::size_t slash = hostPath.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : hostPath.substr(0, slash);
        OpenOptions options;
        options.access = OpenAccess::ReadWrite;
        options.create = true;
        options.mode = 0600;
        return OpenBelow(folder, std::string_view(hostPath).substr(slash + 1), options);
    } catch (...) {
        return -1;
    }
}

int OpenExclusive(const std::string &hostPath) noexcept
{
    return HoldExclusive(OpenLockFile(hostPath));
}

} // namespace platform::fs
