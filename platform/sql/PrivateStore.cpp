#include "platform/sql/PrivateStore.h"

#include "platform/fs/HostFile.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

namespace platform::sql {

namespace {

// The folder the store goes in, and the store's name in it. A store in the device
// root is reached from the root with no link followed on the way; one elsewhere
// (a folder a caller chose) in its folder as it is.
int OpenStoreFolder(const std::string &path, std::string &name)
{
    const std::size_t slash = path.rfind('/');
    name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    std::string root, relative;
    if (fs::SplitAtDeviceRoot(path, root, relative)) {
        const std::size_t cut = relative.rfind('/');
        return fs::OpenFolderBelow(root, cut == std::string::npos ? std::string_view()
                                                                  : std::string_view(relative).substr(0, cut));
    }
    return fs::OpenFolderBelow(slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash), {});
}

// Made, or found, as a private regular file: false for a link, a FIFO, a device
// or a folder at the path, or a folder on the way that is not one. A file that is
// there already is never opened here: closing a descriptor drops every fcntl lock
// this process holds on the file, SQLite's own included, when another connection
// in the process has it open.
bool MakePrivate(const std::string &path, bool &fresh)
{
    std::string name;
    const int folder = OpenStoreFolder(path, name);
    if (folder < 0)
        return false;
    const int fd = ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    fresh = fd >= 0;
    bool made = fresh;
    if (fresh) {
        ::close(fd);
    } else {
        struct stat about {};
        made = ::fstatat(folder, name.c_str(), &about, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(about.st_mode);
        if (made && (about.st_mode & 0777) != 0600)
            ::fchmodat(folder, name.c_str(), 0600, AT_SYMLINK_NOFOLLOW);
    }
    ::close(folder);
    return made;
}

} // namespace

PrivateStore OpenPrivateStore(const std::string &hostPath, bool serialized)
{
    PrivateStore store;
    if (!MakePrivate(hostPath, store.fresh)) {
        store.error = "not a regular file (a link, a FIFO or a folder is refused)";
        return store;
    }
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW |
                      (serialized ? SQLITE_OPEN_FULLMUTEX : 0);
    if (sqlite3_open_v2(hostPath.c_str(), &store.db, flags, nullptr) != SQLITE_OK) {
        store.error = store.db ? sqlite3_errmsg(store.db) : "out of memory";
        sqlite3_close(store.db);
        store.db = nullptr;
        return store;
    }
    sqlite3_busy_timeout(store.db, 5000);
    sqlite3_exec(store.db, "PRAGMA journal_mode=WAL;", nullptr, nullptr, nullptr);
    return store;
}

} // namespace platform::sql
