#include "platform/process/NamedMutex.h"

#include "platform/fs/FileLock.h"
#include "platform/fs/RuntimeFolder.h"

#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace platform::process {
std::unique_ptr<NamedMutex> NamedMutex::Create(std::u16string_view name, bool &alreadyExisted)
{
    alreadyExisted = false;
    std::string path;
    try {
        path = fs::RuntimePath("mutex/" + fs::SafeFileName(name) + ".lock");
    } catch (...) {
        return nullptr;
    }
    // Closed on exec: a program the holder starts must not keep the name alive.
    const int fd = platform::fs::OpenLockFile(path);
    if (fd < 0)
        return nullptr;
    // flock belongs to the open file, so a second object of this process conflicts
    // too, and the kernel drops the lock with the last descriptor of a dead process.
    const int rc = platform::fs::Flock(fd, LOCK_EX | LOCK_NB);
    if (rc != 0 && errno != EWOULDBLOCK) {
        close(fd);
        return nullptr;
    }
    alreadyExisted = rc != 0;
    return std::unique_ptr<NamedMutex>(new NamedMutex(fd, rc == 0));
}

NamedMutex::~NamedMutex()
{
    close(m_fd);
}

} // namespace platform::process
