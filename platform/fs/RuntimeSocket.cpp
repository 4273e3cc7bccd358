#include "platform/fs/RuntimeSocket.h"

#include "platform/fs/HostFile.h"
#include "platform/fs/RuntimeFolder.h"
#include "platform/io/UniqueFd.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace platform::fs {
namespace {

// The process id a socket's name carries: its first run of digits; 0 when none.
pid_t SocketOwner(const char *name)
{
    const char *digits = name + std::strcspn(name, "0123456789");
    char *end = nullptr;
    const long pid = std::strtol(digits, &end, 10);
    return end != digits && pid > 0 && pid <= 0x3fffffff ? pid_t(pid) : 0;
}

bool OwnerEnded(pid_t pid)
{
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

} // namespace

bool FillSocketAddress(const std::string &path, sockaddr_un &address)
{
    address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

void SweepEndedSockets(const std::string &folder)
{
    // Reached without following a link, and swept by descriptor: a link planted
    // for the folder cannot lead the removals elsewhere.
    io::UniqueFd dir(OpenFolderBelow(folder, {}));
    if (!dir)
        return;
    DIR *entries = ::fdopendir(dir.Get());
    if (!entries)
        return;
    dir.Release(); // closed with the stream
    while (const dirent *entry = ::readdir(entries)) {
        const pid_t pid = SocketOwner(entry->d_name);
        struct stat about {};
        if (pid == 0 || ::fstatat(::dirfd(entries), entry->d_name, &about, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISSOCK(about.st_mode) || about.st_uid != ::getuid() || !OwnerEnded(pid))
            continue;
        ::unlinkat(::dirfd(entries), entry->d_name, 0);
    }
    ::closedir(entries);
}

void SweepEndedRuntimeSockets()
{
    static std::mutex mutex;
    static unsigned swept = 0;
    const unsigned generation = RuntimeFolderGeneration();
    {
        std::lock_guard lock(mutex);
        if (swept == generation)
            return;
        swept = generation;
    }
    try {
        const std::string folder = RuntimeFolder();
        SweepEndedSockets(folder + "/power");
        SweepEndedSockets(folder + "/windows");
    } catch (...) {
        // No private folder: nothing of ours is there to sweep.
    }
}

} // namespace platform::fs
