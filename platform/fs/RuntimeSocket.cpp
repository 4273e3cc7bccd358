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
#include <stdexcept>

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

// Whether the entry of the open folder is this user's socket of an ended process.
bool EndedSocket(int folder, const char *name, bool ownIdEnded)
{
    const pid_t pid = SocketOwner(name);
    struct stat about {};
    return pid != 0 && ::fstatat(folder, name, &about, AT_SYMLINK_NOFOLLOW) == 0 && S_ISSOCK(about.st_mode) &&
           about.st_uid == ::getuid() && ((ownIdEnded && pid == ::getpid()) || OwnerEnded(pid));
}

// The folder, reached without following a link in its last part (the parts above
// it are the runtime folder's, checked when it is made).
int OpenRealFolder(const std::string &folder)
{
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return OpenFolderBelow(".", path);
    return OpenFolderBelow(slash == 0 ? "/" : path.substr(0, slash), std::string_view(path).substr(slash + 1));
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
    io::UniqueFd dir(OpenRealFolder(folder));
    if (!dir)
        return;
    DIR *entries = ::fdopendir(dir.Get());
    if (!entries)
        return;
    dir.Release(); // closed with the stream
    while (const dirent *entry = ::readdir(entries))
        if (EndedSocket(::dirfd(entries), entry->d_name, false))
            ::unlinkat(::dirfd(entries), entry->d_name, 0);
    ::closedir(entries);
}

bool RemoveEndedSocket(std::string_view subfolder, const std::string &name)
{
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return false;
    try {
        const io::UniqueFd dir(OpenFolderBelow(RuntimeFolder(), subfolder));
        return dir && EndedSocket(dir.Get(), name.c_str(), true) && ::unlinkat(dir.Get(), name.c_str(), 0) == 0;
    } catch (const std::runtime_error &) {
        return false; // no private runtime folder: nothing of ours to remove
    }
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
