#include "platform/process/NamedMutex.h"

#include "platform/fs/FileLock.h"
#include "platform/fs/RuntimeFolder.h"

#include <sys/file.h>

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
    io::UniqueFd fd(platform::fs::OpenLockFile(path));
    if (!fd)
        return nullptr;
    // flock belongs to the open file, so a second object of this process conflicts
    // too, and the kernel drops the lock with the last descriptor of a dead process.
    const int rc = platform::fs::Flock(fd.Get(), LOCK_EX | LOCK_NB);
    if (rc != 0 && errno != EWOULDBLOCK)
        return nullptr;
    alreadyExisted = rc != 0;
    return std::unique_ptr<NamedMutex>(new NamedMutex(std::move(fd), rc == 0));
}

NamedMutex::~NamedMutex() = default;

} // namespace platform::process
