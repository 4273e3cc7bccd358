#include "platform/fs/FileKind.h"

#include "platform/fs/CePath.h"

#include <cerrno>
#include <sys/stat.h>

namespace platform::fs {

bool IsRegularFile(const std::string &hostPath)
{
    struct stat info;
    return ::stat(hostPath.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

FolderResult CreateFolder(std::u16string_view cePath)
{
    const std::string host = HostPath(cePath);
    if (::mkdir(host.c_str(), 0777) == 0)
        return FolderResult::Created;
    return errno == EEXIST ? FolderResult::Existed : FolderResult::Failed;
}

} // namespace platform::fs
