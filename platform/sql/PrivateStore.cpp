#include "platform/sql/PrivateStore.h"

#include "platform/fs/HostFile.h"
#include "platform/io/UniqueFd.h"
#include "platform/sql/DescriptorFiles.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <limits>
#include <string_view>

namespace platform::sql {

namespace {

// The folder the store goes in, and the store's name in it. A store in the device
// root is reached from the root with no link followed on the way; one elsewhere
// (a folder a caller chose) in its folder as it is.
int OpenStoreFolder(const std::string &path, std::string &name, fs::FileRefusal &why)
{
    const std::size_t slash = path.rfind('/');
    name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    std::string root, relative;
    if (fs::SplitAtDeviceRoot(path, root, relative)) {
        const std::size_t cut = relative.rfind('/');
        return fs::OpenFolderBelow(
            root, cut == std::string::npos ? std::string_view() : std::string_view(relative).substr(0, cut), &why);
    }
    return fs::OpenFolderBelow(slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash), {}, &why);
}

// Made (when `create` asks), or found, as a private regular file: refused for a
// link, a FIFO, a device or a folder at the path, or a folder on the way that is
// not one. A file that is there already is never opened here: closing a
// descriptor drops every fcntl lock this process holds on the file, SQLite's own
// included, when another connection in the process has it open.
fs::FileRefusal MakePrivate(const std::string &path, bool create, bool &fresh)
{
    fresh = false;
    std::string name;
    fs::FileRefusal why = fs::FileRefusal::None;
    const io::UniqueFd folder(OpenStoreFolder(path, name, why));
    if (!folder)
        return why;
    if (create) {
        const io::UniqueFd made(
            ::openat(folder.Get(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        fresh = made.Valid();
        if (fresh)
            return fs::FileRefusal::None;
    }
    struct stat about {};
    if (::fstatat(folder.Get(), name.c_str(), &about, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? fs::FileRefusal::Missing : fs::FileRefusal::Failed;
    if (S_ISLNK(about.st_mode))
        return fs::FileRefusal::Link;
    if (!S_ISREG(about.st_mode))
        return fs::FileRefusal::NotAFile;
    if ((about.st_mode & 0777) != 0600)
        ::fchmodat(folder.Get(), name.c_str(), 0600, AT_SYMLINK_NOFOLLOW);
    return fs::FileRefusal::None;
}

PrivateStore Refused(fs::FileRefusal why)
{
    PrivateStore store;
    store.code = SQLITE_CANTOPEN;
    store.error = fs::Describe(why);
    if (why == fs::FileRefusal::Link || why == fs::FileRefusal::NotAFile)
        store.error += " (a store is never a link, a FIFO or a folder)";
    return store;
}

PrivateStore Failed(PrivateStore store)
{
    store.error = store.db ? sqlite3_errmsg(store.db) : "out of memory";
    sqlite3_close(store.db);
    store.db = nullptr;
    return store;
}

// A store that is only read is read from the descriptor that was checked, through
// the descriptor layer, and never opened again by its path: SQLite resolves the
// links of a path itself, so even the descriptor's /proc name would take it back
// to the path, where another file (or a FIFO) may stand by then.
PrivateStore OpenReadOnly(const std::string &hostPath, bool serialized)
{
    PrivateStore store;
    fs::FileRefusal why = fs::FileRefusal::None;
    io::UniqueFd fd(fs::OpenForReading(hostPath, std::numeric_limits<std::uint64_t>::max(), &why));
    if (!fd)
        return Refused(why);
    const std::string name = NameDescriptor(fd.Release(), hostPath);
    store.code = sqlite3_open_v2(name.c_str(), &store.db,
                                 SQLITE_OPEN_READONLY | (serialized ? SQLITE_OPEN_FULLMUTEX : SQLITE_OPEN_NOMUTEX),
                                 DescriptorLayer());
    ForgetDescriptor(name);
    if (store.code != SQLITE_OK)
        return Failed(store);
    // Set before the store is first read: a store in the write-ahead format then
    // keeps its index in the connection's memory, with no shared file beside it.
    store.code = sqlite3_exec(store.db, "PRAGMA locking_mode=EXCLUSIVE;", nullptr, nullptr, nullptr);
    if (store.code != SQLITE_OK)
        return Failed(store);
    return store;
}

} // namespace

PrivateStore OpenPrivateStore(const std::string &hostPath, const StoreOptions &options)
{
    // A reader follows links within the device root, as every reader of the device
    // does, but never out of it, and never waits on what is not a file.
    if (options.readOnly) {
        PrivateStore store = OpenReadOnly(hostPath, options.serialized);
        if (store.db && options.writeAhead)
            sqlite3_busy_timeout(store.db, 5000);
        return store;
    }
    PrivateStore store;
    const fs::FileRefusal why = MakePrivate(hostPath, options.create, store.fresh);
    if (why != fs::FileRefusal::None)
        return Refused(why);
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW | (options.create ? SQLITE_OPEN_CREATE : 0) |
                      (options.serialized ? SQLITE_OPEN_FULLMUTEX : SQLITE_OPEN_NOMUTEX);
    // Its side files are made and removed through the door as the store is, and
    // the store itself is read and written by pread and pwrite, never mapped.
    store.code = sqlite3_open_v2(hostPath.c_str(), &store.db, flags, WrittenLayer());
    if (store.code != SQLITE_OK)
        return Failed(store);
    sqlite3_exec(store.db, "PRAGMA mmap_size=0;", nullptr, nullptr, nullptr);
    if (options.writeAhead) {
        sqlite3_busy_timeout(store.db, 5000);
        sqlite3_exec(store.db, "PRAGMA journal_mode=WAL;", nullptr, nullptr, nullptr);
    }
    return store;
}

PrivateStore OpenPrivateStore(const std::string &hostPath, bool serialized)
{
    return OpenPrivateStore(hostPath, StoreOptions{true, false, serialized, true});
}

sqlite3 *OpenMemoryStore()
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

} // namespace platform::sql
