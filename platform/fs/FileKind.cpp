#include "platform/fs/FileKind.h"

#include "platform/fs/CePath.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace platform::fs {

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

FolderResult CreateFolder(std::u16string_view cePath)
{
    const std::string host = HostPath(cePath);
    if (::mkdir(host.c_str(), 0777) == 0)
        return FolderResult::Created;
    return errno == EEXIST ? FolderResult::Existed : FolderResult::Failed;
}

} // namespace platform::fs
