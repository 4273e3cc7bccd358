/*
 * Converts a host file's modification time into the device's 64-bit file time.
 */
#include "platform/fs/FileTime.h"

#include "platform/fs/CePath.h"

#include <sys/stat.h>

namespace platform::fs {

namespace {

// Seconds from 1601 to 1970.
constexpr std::uint64_t kEpochDifference = 11644473600ull;

} // namespace

bool GetLastWriteTime(std::u16string_view cePath, std::uint64_t &fileTime)
{
    struct stat info;
    // A time before 1970 counts as a failure, and `fileTime` is left untouched.
    if (stat(HostPath(cePath).c_str(), &info) != 0 || info.st_mtim.tv_sec < 0)
        return false;
    // 1 s and 250 ns after 1970 give 11644473601 * 10000000 + 2.
    fileTime = (static_cast<std::uint64_t>(info.st_mtim.tv_sec) + kEpochDifference) * 10000000ull +
               static_cast<std::uint64_t>(info.st_mtim.tv_nsec) / 100;
    return true;
}

} // namespace platform::fs
