/*
 * Keeps one number of seconds in a file under the runtime folder and answers it through a cache
 * held by the process. A read settles the path, stats the file and parses its text again only when
 * the inode, size or modification time differs, all under one mutex. A write checks the range and
 * changes the file alone; the next read's stat then notices it.
 */
#include "platform/clock/DeviceClock.h"

#include "platform/fs/FileOperations.h"
#include "platform/fs/HostFile.h"
#include "platform/fs/ReplacementFile.h"
#include "platform/fs/RuntimeFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace platform::clock {
namespace {

constexpr std::int64_t kLimit = 1000LL * 366 * 24 * 3600;
constexpr std::string_view kOffsetFile = "state/clock-offset";

// The file is read again only when it changed (a replaced file has a new inode), so
// reading the time costs one stat.
struct Cache {
    std::mutex mutex;
    unsigned generation = 0;
    std::string environment;
    std::string path;
    bool known = false;
    ino_t inode = 0;
    timespec modified{};
    off_t size = 0;
    std::int64_t offset = 0;
};

Cache &TheCache()
{
    static Cache *cache = new Cache; // read by exit-time code too
    return *cache;
}

std::string FolderChoice()
{
    // The line break keeps the two values apart, so moving text from one variable to the other
    // still changes the key.
    const char *dir = std::getenv("TRELIN_RUNTIME_DIR");
    const char *xdg = std::getenv("XDG_RUNTIME_DIR");
    return std::string(dir ? dir : "") + '\n' + (xdg ? xdg : "");
}

// Called with the cache locked.
bool CurrentPath(Cache &cache)
{
    // Taken before the path is asked for: if the folder changes meanwhile, the older number is
    // kept here and the next call asks again.
    const unsigned generation = platform::fs::RuntimeFolderGeneration();
    std::string environment = FolderChoice();
    if (cache.path.empty() || cache.generation != generation || cache.environment != environment) {
        try {
            cache.path = platform::fs::RuntimePath(kOffsetFile);
        } catch (...) {
            cache.path.clear();
            return false;
        }
        cache.generation = generation;
        cache.environment = std::move(environment);
        cache.known = false;
    }
    return true;
}

} // namespace

// Trailing blanks and line breaks are dropped, then one sign and digits are read: "-3600\n" gives
// -3600, while "-" alone or an inner blank is refused. The output is written only on success.
bool ParseClockOffset(const char *text, std::size_t size, std::int64_t &seconds)
{
    while (size > 0 && (text[size - 1] == '\n' || text[size - 1] == ' '))
        --size;
    if (size == 0 || size > 20)
        return false;
    std::size_t at = 0;
    const bool negative = text[0] == '-';
    if (text[0] == '-' || text[0] == '+')
        at = 1;
    if (at == size)
        return false;
    std::int64_t value = 0;
    for (; at < size; ++at) {
        if (text[at] < '0' || text[at] > '9')
            return false;
        value = value * 10 + (text[at] - '0');
        // Checked after each digit, so the value stays far below what 64 bits hold.
        if (value > kLimit)
            return false;
    }
    seconds = negative ? -value : value;
    return true;
}

std::int64_t DeviceClockOffset()
{
    Cache &cache = TheCache();
    std::lock_guard lock(cache.mutex);
    if (!CurrentPath(cache))
        return 0;
    struct stat info {};
    if (stat(cache.path.c_str(), &info) != 0) {
        // Forgotten so that a file made later is read even if its inode, size and time match the
        // old one's.
        cache.known = false;
        return 0;
    }
    if (cache.known && info.st_ino == cache.inode && info.st_size == cache.size &&
        info.st_mtim.tv_sec == cache.modified.tv_sec && info.st_mtim.tv_nsec == cache.modified.tv_nsec)
        return cache.offset;
    // Never waiting on a FIFO planted there.
    std::string text;
    std::int64_t offset = 0;
    if (platform::fs::ReadFileStart(cache.path, 32, text) != platform::fs::FileRefusal::None || text.empty() ||
        !ParseClockOffset(text.data(), text.size(), offset))
        offset = 0;
    // A file that cannot be read or parsed is remembered as 0 too, and is not read again until it
    // changes. The identity comes from the stat before the read, so a file replaced in between
    // differs at the next call.
    cache.known = true;
    cache.inode = info.st_ino;
    cache.size = info.st_size;
    cache.modified = info.st_mtim;
    cache.offset = offset;
    return offset;
}

bool SetDeviceClockOffset(std::int64_t seconds)
{
    if (seconds > kLimit || seconds < -kLimit)
        return false;
    std::string path, folder;
    try {
        path = platform::fs::RuntimePath(kOffsetFile); // makes its folder
        folder = platform::fs::RuntimeFolder();
    } catch (...) {
        return false;
    }
    if (seconds == 0) {
        struct stat info;
        // A file that was already absent counts as success.
        return platform::fs::DeleteFile(path) || (::lstat(path.c_str(), &info) != 0 && errno == ENOENT);
    }
    // Written aside and renamed into place, so no reader sees half a number.
    const std::string text = std::to_string(seconds) + "\n";
    platform::fs::ReplacementFile file;
    return file.CreateBelow(folder, kOffsetFile) && file.Write(text.data(), text.size()) && file.Commit();
}

} // namespace platform::clock
