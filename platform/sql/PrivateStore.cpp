#include "platform/sql/PrivateStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::sql {

namespace {

// Made, or found, as a private regular file: false for a link, a FIFO, a device
// or a folder at the path.
bool MakePrivate(const std::string &path, bool &fresh)
{
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    fresh = fd >= 0;
    if (fd < 0)
        fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat about {};
    const bool regular = ::fstat(fd, &about) == 0 && S_ISREG(about.st_mode);
    if (regular && (about.st_mode & 0777) != 0600)
        ::fchmod(fd, 0600);
    ::close(fd);
    return regular;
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
