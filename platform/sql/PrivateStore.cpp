#include "platform/sql/PrivateStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::sql {

namespace {

// Made, or found, as a private regular file: false for a link, a FIFO, a device
// or a folder at the path. A file that is there already is never opened here:
// closing a descriptor drops every fcntl lock this process holds on the file,
// SQLite's own included, when another connection in the process has it open.
bool MakePrivate(const std::string &path, bool &fresh)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    fresh = fd >= 0;
    if (fresh) {
        ::close(fd);
        return true;
    }
    struct stat about {};
    if (::lstat(path.c_str(), &about) != 0 || !S_ISREG(about.st_mode))
        return false;
    if ((about.st_mode & 0777) != 0600)
        ::fchmodat(AT_FDCWD, path.c_str(), 0600, AT_SYMLINK_NOFOLLOW);
    return true;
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
