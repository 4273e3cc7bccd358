/*
 * Turns open options into open(2) flags and makes single folders, handing the parent and the last
 * name to MakeFolderBelow.
 */
#include "platform/fs/FileKind.h"

#include "platform/fs/CePath.h"
#include "platform/fs/HostFile.h"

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
    // O_NOCTTY keeps a terminal from becoming the process's controlling one. For an opened file,
    // Vet later replaces the non-blocking flag.
    int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    switch (options.access) {
    case OpenAccess::Read: flags |= O_RDONLY; break;
    case OpenAccess::ReadWrite: flags |= O_RDWR; break;
    case OpenAccess::Write: flags |= O_WRONLY; break;
    }
    // `empty` adds no O_TRUNC here: that would wipe the file before Vet could refuse it.
    if (options.create)
        flags |= O_CREAT;
    if (options.append)
        flags |= O_APPEND;
    return flags;
}

FolderResult CreateFolder(std::u16string_view cePath)
{
    // Below the device root through real folders only: a linked folder on the way
    // would make the folder outside the device.
    const std::string host = HostPath(cePath);
    std::string root, relative;
    if (SplitAtDeviceRoot(host, root, relative))
        return MakeFolderBelow(root, relative, 0777);
    const std::size_t slash = host.rfind('/');
    if (slash == std::string::npos)
        return MakeFolderBelow(".", host, 0777);
    // "/a" splits into "/" and "a", "/x/y" into "/x" and "y".
    return MakeFolderBelow(slash == 0 ? "/" : host.substr(0, slash), std::string_view(host).substr(slash + 1), 0777);
}

} // namespace platform::fs
