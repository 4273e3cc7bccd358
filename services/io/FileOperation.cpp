/*
 * File calls on device paths, each checked before it touches the disk. Confine turns the device
 * path into a host path or refuses it, and the open, delete, move and size calls then work on that
 * host path. The attribute calls in DelFile take the device path instead.
 */
#include "services/io/FileOperation.h"

#include "platform/fs/ConfinedPath.h"
#include "platform/fs/FileAttributes.h"
#include "platform/fs/FileOperations.h"

#include <cstdio>

namespace Trelin::IO {
namespace {

// An empty path is refused before the platform is asked. Use host only after a true answer.
bool Confine(const Bstrlib::BString &path, std::string &host)
{
    return path.length() > 0 && platform::fs::ConfinedHostPath(path.view(), host);
}

} // namespace

bool FileOperation::FindFile(const Bstrlib::BString &path)
{
    std::string host;
    if (!Confine(path, host))
        return false;
    // Any other outcome counts as found, a file that exists but cannot be opened included.
    return platform::fs::OpenForReadError(host) != platform::fs::ERROR_FILE_NOT_FOUND_CODE;
}

bool FileOperation::DelDir(const Bstrlib::BString &path)
{
    std::string host;
    return Confine(path, host) && platform::fs::RemoveFolder(host);
}

bool FileOperation::DelFile(const Bstrlib::BString &path)
{
    std::string host;
    if (!Confine(path, host))
        return false;
    const std::uint32_t attributes = platform::fs::GetFileAttributes(path.view());
    // Unreadable attributes also lead to the reset; DeleteFile alone decides the result.
    if (attributes == platform::fs::INVALID_FILE_ATTRIBUTES || (attributes & platform::fs::FILE_ATTRIBUTE_READONLY))
        platform::fs::SetFileAttributes(path.view(), platform::fs::FILE_ATTRIBUTE_NORMAL);
    return platform::fs::DeleteFile(host);
}

bool FileOperation::Move(const Bstrlib::BString &source, const Bstrlib::BString &destination)
{
    std::string from, to;
    if (!Confine(source, from) || !Confine(destination, to))
        return false;
    // Both paths are already confined here, so a refused source never costs the destination its
    // file.
    if (FindFile(destination))
        DelFile(destination);
    return platform::fs::MoveFile(from, to);
}

std::int32_t FileOperation::FileSize(const Bstrlib::BString &path)
{
    std::string host;
    const std::int64_t size = Confine(path, host) ? platform::fs::FileSize(host) : -1;
    if (size < 0) {
        std::printf("file handle is invalid NULL \r\n");
        return -1;
    }
    // A file of 4294967301 bytes is reported as 5.
    const std::int32_t low = std::int32_t(std::uint32_t(std::uint64_t(size) & 0xFFFFFFFFu));
    std::printf("File Size: %d\r\n", low);
    return low;
}

} // namespace Trelin::IO
