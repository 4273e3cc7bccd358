#include "platform/fs/FileKind.h"

#include "platform/fs/CePath.h"
#include "platform/fs/ConfinedPath.h"
#include "platform/io/UniqueFd.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::fs {
using io::UniqueFd;

bool IsRegularFile(const std::string &hostPath)
{
    struct stat info;
    return ::stat(hostPath.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

int OpenFlags(const OpenOptions &options)
{
    int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    switch (options.access) {
    case OpenAccess::Read: flags |= O_RDONLY; break;
    case OpenAccess::ReadWrite: flags |= O_RDWR; break;
    case OpenAccess::Write: flags |= O_WRONLY; break;
    }
    if (options.create)
        flags |= O_CREAT;
    if (options.append)
        flags |= O_APPEND;
    return flags;
}

int OpenRegularFile(const std::string &hostPath, const OpenOptions &options)
{
    const int flags = OpenFlags(options);
    int opened;
    do
        opened = ::open(hostPath.c_str(), flags, options.mode);
    while (opened < 0 && errno == EINTR);
    UniqueFd fd(opened);
    struct stat info;
    if (!fd || ::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode) || !OpenedInsideDeviceRoot(fd.Get(), hostPath) ||
        (options.empty && ::ftruncate(fd.Get(), 0) != 0))
        return -1;
    // Regular files ignore the flag; it goes so that nothing later sees it.
    ::fcntl(fd.Get(), F_SETFL, options.append ? O_APPEND : 0);
    return fd.Release();
}

FolderResult CreateFolder(std::u16string_view cePath)
{
    const std::string host = HostPath(cePath);
    if (::mkdir(host.c_str(), 0777) == 0)
        return FolderResult::Created;
    return errno == EEXIST ? FolderResult::Existed : FolderResult::Failed;
}

} // namespace platform::fs
