#include "platform/fs/FileOperations.h"

#include "platform/fs/HostFile.h"
#include "platform/io/UniqueFd.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::fs {
using io::UniqueFd;

std::uint32_t OpenForReadError(const std::string &hostPath)
{
    struct stat info;
    if (stat(hostPath.c_str(), &info) != 0) {
        if (errno == ENOENT) {
            const size_t slash = hostPath.rfind('/');
            struct stat folder;
            const std::string parent = slash == std::string::npos ? std::string(".") : hostPath.substr(0, slash);
            if (stat(parent.c_str(), &folder) == 0 && S_ISDIR(folder.st_mode))
                return ERROR_FILE_NOT_FOUND_CODE;
            return ERROR_PATH_NOT_FOUND_CODE;
        }
        if (errno == ENOTDIR)
            return ERROR_PATH_NOT_FOUND_CODE;
        return ERROR_ACCESS_DENIED_CODE;
    }
    if (!S_ISREG(info.st_mode))
        return ERROR_ACCESS_DENIED_CODE;
    if (!UniqueFd(OpenFile(hostPath, OpenOptions{})))
        return ERROR_ACCESS_DENIED_CODE;
    return ERROR_SUCCESS_CODE;
}

bool RemoveFolder(const std::string &hostPath)
{
    // Below the device root, in a real folder only, as DeleteFile.
    std::string root, relative;
    if (SplitAtDeviceRoot(hostPath, root, relative))
        return RemoveFolderBelow(root, relative) == FileRefusal::None;
    return rmdir(hostPath.c_str()) == 0;
}

bool DeleteFile(const std::string &hostPath)
{
    // Below the device root, through real folders only: a linked folder on the way
    // leads to files that are not the device's to remove.
    std::string root, relative;
    if (SplitAtDeviceRoot(hostPath, root, relative))
        return RemoveBelow(root, relative) == FileRefusal::None;
    struct stat info;
    if (lstat(hostPath.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
        return false;
    return unlink(hostPath.c_str()) == 0;
}

bool MoveFile(const std::string &from, const std::string &to)
{
    // Below the device root, between real folders only: a linked folder on either
    // side would move a file out of the root, or another's file into it.
    std::string root, fromRelative, toRelative;
    if (SplitAtDeviceRoot(from, root, fromRelative) || SplitAtDeviceRoot(to, root, toRelative)) {
        if (!SplitAtDeviceRoot(from, root, fromRelative) || !SplitAtDeviceRoot(to, root, toRelative))
            return false;
        return RenameBelow(root, fromRelative, toRelative) == FileRefusal::None;
    }
    struct stat info;
    if (lstat(to.c_str(), &info) == 0 || lstat(from.c_str(), &info) != 0)
        return false;
    return std::rename(from.c_str(), to.c_str()) == 0;
}

std::int64_t FileSize(const std::string &hostPath)
{
    const UniqueFd fd(OpenFile(hostPath, OpenOptions{}));
    if (!fd)
        return -1;
    struct stat info;
    const std::int64_t size = fstat(fd.Get(), &info) == 0 ? std::int64_t(info.st_size) : -1;
    return size;
}

} // namespace platform::fs
