#include "platform/fs/FileLock.h"

#include "platform/fs/HostFile.h"
#include "platform/io/UniqueFd.h"

#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace platform::fs {
using io::UniqueFd;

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
    UniqueFd held(fd);
    if (!held || Flock(fd, LOCK_EX) != 0)
        return -1;
    return held.Release();
}

int OpenLockFile(const std::string &hostPath) noexcept
{
    // Below the device root walked to from the root, elsewhere in its folder as it
    // is; at its place only a regular file is opened, with no link followed and
    // nothing waiting on a FIFO.
    try {
        return OpenFile(hostPath, OpenOptions{OpenAccess::ReadWrite, true, false, false, 0600});
    } catch (...) {
        return -1;
    }
}

int OpenExclusive(const std::string &hostPath) noexcept
{
    return HoldExclusive(OpenLockFile(hostPath));
}

} // namespace platform::fs
