#include "platform/sql/DescriptorFiles.h"

#include "platform/fs/HostFile.h"
#include "platform/io/UniqueFd.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <unordered_map>

namespace platform::sql {

// Named: the folder's sources may be compiled as one unit.
namespace descriptorfiles {
namespace {

constexpr char kLayer[] = "trelin-descriptor";
// A store's name under the layer: never a host path (it has no slash), so what
// the layer does not know is never taken for a file.
constexpr char kPrefix[] = "trelin-descriptor-";
constexpr std::size_t kPrefixSize = sizeof kPrefix - 1;
constexpr char kWalSuffix[] = "-wal";
constexpr std::size_t kWalSuffixSize = sizeof kWalSuffix - 1;
constexpr std::size_t kMaxName = 48;

struct Named {
    int fd = -1;
    std::string hostPath;
    bool taken = false; // SQLite opened it: its file closes the descriptor
};

struct Names {
    std::mutex lock;
    std::unordered_map<std::string, Named> files;
    std::uint64_t next = 0;
};

// Never destroyed: a store may close from a static destructor.
Names &TheNames()
{
    static Names *names = new Names;
    return *names;
}

bool Ours(const char *name)
{
    return name && std::strncmp(name, kPrefix, kPrefixSize) == 0;
}

bool EndsWith(const char *name, const char *suffix)
{
    const std::size_t size = std::strlen(name), suffixSize = std::strlen(suffix);
    return size >= suffixSize && std::strcmp(name + size - suffixSize, suffix) == 0;
}

struct DescriptorFile {
    sqlite3_file base;
    int fd;              // -1: a write-ahead file that is not there, read as empty
    char name[kMaxName]; // the store's name, for its main file; else empty
};

DescriptorFile *Of(sqlite3_file *file)
{
    return reinterpret_cast<DescriptorFile *>(file);
}

int Close(sqlite3_file *file)
{
    DescriptorFile *self = Of(file);
    if (self->name[0]) {
        Names &names = TheNames();
        const std::lock_guard guard(names.lock);
        names.files.erase(self->name);
    }
    io::UniqueFd(self->fd).Reset();
    self->fd = -1;
    return SQLITE_OK;
}

int Read(sqlite3_file *file, void *buffer, int amount, sqlite3_int64 offset)
{
    const int fd = Of(file)->fd;
    long got = 0;
    if (fd >= 0 && amount > 0 && offset >= 0) {
        got = io::UniqueFd::ReadUpToAt(fd, buffer, std::size_t(amount), std::uint64_t(offset));
        if (got < 0)
            return SQLITE_IOERR_READ;
    }
    if (got == amount)
        return SQLITE_OK;
    // SQLite wants the rest zeroed on a short read.
    std::memset(static_cast<char *>(buffer) + got, 0, std::size_t(amount - got));
    return SQLITE_IOERR_SHORT_READ;
}

int Write(sqlite3_file *, const void *, int, sqlite3_int64)
{
    return SQLITE_READONLY;
}
int Truncate(sqlite3_file *, sqlite3_int64)
{
    return SQLITE_READONLY;
}
int Sync(sqlite3_file *, int)
{
    return SQLITE_OK;
}

int FileSize(sqlite3_file *file, sqlite3_int64 *size)
{
    *size = 0;
    const int fd = Of(file)->fd;
    if (fd < 0)
        return SQLITE_OK;
    struct stat about {};
    if (::fstat(fd, &about) != 0)
        return SQLITE_IOERR_FSTAT;
    *size = about.st_size;
    return SQLITE_OK;
}

// Nothing is locked: the store is only read, and an fcntl lock taken here would
// mix with those a writer of the same file in this process holds.
int Lock(sqlite3_file *, int)
{
    return SQLITE_OK;
}
int Unlock(sqlite3_file *, int)
{
    return SQLITE_OK;
}
int CheckReservedLock(sqlite3_file *, int *reserved)
{
    *reserved = 0;
    return SQLITE_OK;
}
int FileControl(sqlite3_file *, int, void *)
{
    return SQLITE_NOTFOUND;
}
int SectorSize(sqlite3_file *)
{
    return 4096;
}
int DeviceCharacteristics(sqlite3_file *)
{
    return 0;
}

// Version 1: no shared memory and no mapping, so SQLite never asks for either.
const sqlite3_io_methods kMethods = {1,
                                     Close,
                                     Read,
                                     Write,
                                     Truncate,
                                     Sync,
                                     FileSize,
                                     Lock,
                                     Unlock,
                                     CheckReservedLock,
                                     FileControl,
                                     SectorSize,
                                     DeviceCharacteristics,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr};

sqlite3_vfs *Default()
{
    return sqlite3_vfs_find(nullptr);
}

int Open(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    // Temporary files (a sort that does not fit in memory) are the default layer's.
    if (!Ours(name))
        return Default()->xOpen(Default(), name, file, flags, outFlags);
    file->pMethods = nullptr;
    DescriptorFile *self = Of(file);
    self->fd = -1;
    self->name[0] = '\0';
    if ((flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_WAL)) == 0)
        return SQLITE_CANTOPEN;
    const bool wal = (flags & SQLITE_OPEN_WAL) != 0;
    std::string store(name);
    if (wal) {
        if (!EndsWith(name, kWalSuffix))
            return SQLITE_CANTOPEN;
        store.resize(store.size() - kWalSuffixSize);
    }
    if (store.size() >= kMaxName)
        return SQLITE_CANTOPEN;
    std::string hostPath;
    {
        Names &names = TheNames();
        const std::lock_guard guard(names.lock);
        const auto found = names.files.find(store);
        if (found == names.files.end())
            return SQLITE_CANTOPEN;
        if (!wal) {
            if (found->second.taken)
                return SQLITE_CANTOPEN;
            found->second.taken = true;
            self->fd = found->second.fd;
            std::memcpy(self->name, store.c_str(), store.size() + 1);
        } else {
            hostPath = found->second.hostPath;
        }
    }
    if (wal) {
        // The write-ahead file beside the store, under the reader's rule; one that
        // is not there is an empty one.
        fs::FileRefusal why = fs::FileRefusal::None;
        self->fd = fs::OpenForReading(hostPath + kWalSuffix, std::numeric_limits<std::uint64_t>::max(), &why);
        if (self->fd < 0 && why != fs::FileRefusal::Missing)
            return SQLITE_CANTOPEN;
    }
    if (outFlags)
        *outFlags = SQLITE_OPEN_READONLY | (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_WAL));
    file->pMethods = &kMethods;
    return SQLITE_OK;
}

int Delete(sqlite3_vfs *, const char *name, int syncDirectory)
{
    if (Ours(name))
        return SQLITE_IOERR_DELETE;
    return Default()->xDelete(Default(), name, syncDirectory);
}

// No journal and no write-ahead file is looked for by name: the write-ahead file
// of a store in that format is opened when SQLite reads the format in its header.
int Access(sqlite3_vfs *, const char *name, int flags, int *result)
{
    if (Ours(name)) {
        *result = 0;
        return SQLITE_OK;
    }
    return Default()->xAccess(Default(), name, flags, result);
}

int FullPathname(sqlite3_vfs *, const char *name, int size, char *out)
{
    if (!Ours(name))
        return Default()->xFullPathname(Default(), name, size, out);
    const std::size_t length = std::strlen(name);
    if (length >= std::size_t(size))
        return SQLITE_CANTOPEN;
    std::memcpy(out, name, length + 1);
    return SQLITE_OK;
}

void *DlOpen(sqlite3_vfs *, const char *file)
{
    return Default()->xDlOpen(Default(), file);
}
void DlError(sqlite3_vfs *, int size, char *out)
{
    Default()->xDlError(Default(), size, out);
}
void (*DlSym(sqlite3_vfs *, void *handle, const char *symbol))(void)
{
    return Default()->xDlSym(Default(), handle, symbol);
}
void DlClose(sqlite3_vfs *, void *handle)
{
    Default()->xDlClose(Default(), handle);
}
int Randomness(sqlite3_vfs *, int size, char *out)
{
    return Default()->xRandomness(Default(), size, out);
}
int Sleep(sqlite3_vfs *, int microseconds)
{
    return Default()->xSleep(Default(), microseconds);
}
int CurrentTime(sqlite3_vfs *, double *now)
{
    return Default()->xCurrentTime(Default(), now);
}
int GetLastError(sqlite3_vfs *, int size, char *out)
{
    return Default()->xGetLastError(Default(), size, out);
}
int CurrentTimeInt64(sqlite3_vfs *, sqlite3_int64 *now)
{
    return Default()->xCurrentTimeInt64(Default(), now);
}

sqlite3_vfs Made()
{
    sqlite3_vfs made{};
    made.iVersion = 2;
    made.szOsFile = int(std::max<std::size_t>(sizeof(DescriptorFile), std::size_t(Default()->szOsFile)));
    made.mxPathname = int(std::max<std::size_t>(kMaxName, std::size_t(Default()->mxPathname)));
    made.zName = kLayer;
    made.xOpen = Open;
    made.xDelete = Delete;
    made.xAccess = Access;
    made.xFullPathname = FullPathname;
    made.xDlOpen = DlOpen;
    made.xDlError = DlError;
    made.xDlSym = DlSym;
    made.xDlClose = DlClose;
    made.xRandomness = Randomness;
    made.xSleep = Sleep;
    made.xCurrentTime = CurrentTime;
    made.xGetLastError = GetLastError;
    made.xCurrentTimeInt64 = CurrentTimeInt64;
    return made;
}

// Registered once, never as the default: only a store opened by its name uses it.
const char *Registered()
{
    static sqlite3_vfs layer = Made();
    static const int registered = sqlite3_vfs_register(&layer, 0);
    return registered == SQLITE_OK ? layer.zName : "";
}

} // namespace
} // namespace descriptorfiles

// Named: the folder's sources may be compiled as one unit.
namespace writtenfiles {
namespace {

constexpr char kLayer[] = "trelin-written";
constexpr char kIndexSuffix[] = "-shm";
constexpr std::size_t kIndexSuffixSize = sizeof kIndexSuffix - 1;

// SQLite's own calls, for what lies outside the device root.
struct SystemCalls {
    int (*open)(const char *, int, int) = nullptr;
    int (*stat)(const char *, struct stat *) = nullptr;
    int (*lstat)(const char *, struct stat *) = nullptr;
    int (*access)(const char *, int) = nullptr;
    int (*unlink)(const char *) = nullptr;
    int (*openDirectory)(const char *, int *) = nullptr;
};

SystemCalls &Own()
{
    static SystemCalls calls;
    return calls;
}

// A path below the device root, split there; false for any other path (and while
// there is no device root).
bool BelowRoot(const char *path, std::string &root, std::string &relative)
{
    try {
        return path && fs::SplitAtDeviceRoot(path, root, relative);
    } catch (...) {
        return false;
    }
}

int ErrnoOf(fs::FileRefusal why)
{
    switch (why) {
    case fs::FileRefusal::None: return 0;
    case fs::FileRefusal::Missing: return ENOENT;
    case fs::FileRefusal::NotAFile: return ENXIO;
    case fs::FileRefusal::TooLarge: return EFBIG;
    case fs::FileRefusal::Link: return ELOOP;
    case fs::FileRefusal::Outside:
    case fs::FileRefusal::Failed: break;
    }
    return EACCES;
}

// The folder holding the last part of `relative` below `root`, reached with no
// link followed, and that part.
int FolderOf(const std::string &root, const std::string &relative, std::string &name)
{
    const std::size_t slash = relative.rfind('/');
    name = relative.substr(slash == std::string::npos ? 0 : slash + 1);
    fs::FileRefusal why = fs::FileRefusal::None;
    const int folder = fs::OpenFolderBelow(
        root, slash == std::string::npos ? std::string_view() : std::string_view(relative).substr(0, slash), &why);
    if (folder < 0)
        errno = ErrnoOf(why);
    return folder;
}

// What stands at the path itself, never what a link there leads to.
int LookThroughDoor(const char *path, struct stat *about, bool follow)
{
    std::string root, relative, name;
    if (!BelowRoot(path, root, relative))
        return follow ? Own().stat(path, about) : Own().lstat(path, about);
    const io::UniqueFd folder(FolderOf(root, relative, name));
    if (!folder)
        return -1;
    return ::fstatat(folder.Get(), name.c_str(), about, AT_SYMLINK_NOFOLLOW);
}

// The store whose shared index `path` names ("<store>-shm"), as it stands: below
// the root reached with no link followed.
bool IndexedStore(const char *path, struct stat &store)
{
    if (!path || !descriptorfiles::EndsWith(path, kIndexSuffix))
        return false;
    const std::string storePath(path, std::strlen(path) - kIndexSuffixSize);
    return LookThroughDoor(storePath.c_str(), &store, true) == 0 && S_ISREG(store.st_mode);
}

// The host file each "<store>-shm" of this process was opened as: SQLite removes
// the index by that name when the store's last connection closes, and by then the
// store may no longer be reached (removed, or its folder swapped for a link).
struct OpenedIndexes {
    std::mutex lock;
    std::unordered_map<std::string, std::string> hostFiles;
};

// Never destroyed: a store may close from a static destructor.
OpenedIndexes &TheOpenedIndexes()
{
    static OpenedIndexes *opened = new OpenedIndexes;
    return *opened;
}

// A store's shared index is SQLite's one mapped file: kept in the host's shared
// memory folder, where a copy over the device root cannot cut it under the
// mapping (a SIGBUS). Refused unless it is a regular file of ours.
int OpenIndex(const char *path, const struct stat &store, int flags)
{
    std::string host = SharedIndexFile(store);
    const int fd = ::open(host.c_str(), (flags & (O_ACCMODE | O_CREAT)) | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    struct stat about {};
    if (::fstat(fd, &about) != 0 || !S_ISREG(about.st_mode) || about.st_uid != ::geteuid()) {
        io::UniqueFd(fd).Reset();
        errno = EACCES;
        return -1;
    }
    OpenedIndexes &opened = TheOpenedIndexes();
    const std::lock_guard guard(opened.lock);
    opened.hostFiles[path] = std::move(host);
    return fd;
}

// The index SQLite removes by `path`, when this process opened it as one.
bool RemoveIndex(const char *path, int &result)
{
    std::string host;
    {
        OpenedIndexes &opened = TheOpenedIndexes();
        const std::lock_guard guard(opened.lock);
        const auto found = path ? opened.hostFiles.find(path) : opened.hostFiles.end();
        if (found == opened.hostFiles.end())
            return false;
        host = std::move(found->second);
        opened.hostFiles.erase(found);
    }
    result = ::unlink(host.c_str());
    return true;
}

int OpenThroughDoor(const char *path, int flags, int mode)
{
    struct stat store {};
    if (IndexedStore(path, store))
        return OpenIndex(path, store, flags);
    std::string root, relative;
    if (!BelowRoot(path, root, relative))
        return Own().open(path, flags, mode);
    fs::OpenOptions options;
    options.access = (flags & O_ACCMODE) == O_RDONLY ? fs::OpenAccess::Read : fs::OpenAccess::ReadWrite;
    options.create = (flags & O_CREAT) != 0;
    options.mode = unsigned(mode);
    fs::FileRefusal why = fs::FileRefusal::None;
    const int fd = fs::OpenBelow(root, relative, options, &why);
    if (fd < 0)
        errno = ErrnoOf(why);
    return fd;
}

int StatThroughDoor(const char *path, struct stat *about)
{
    return LookThroughDoor(path, about, true);
}

int LstatThroughDoor(const char *path, struct stat *about)
{
    return LookThroughDoor(path, about, false);
}

int AccessThroughDoor(const char *path, int mode)
{
    std::string root, relative, name;
    if (!BelowRoot(path, root, relative))
        return Own().access(path, mode);
    const io::UniqueFd folder(FolderOf(root, relative, name));
    if (!folder)
        return -1;
    struct stat about {};
    if (::fstatat(folder.Get(), name.c_str(), &about, AT_SYMLINK_NOFOLLOW) != 0)
        return -1;
    if (S_ISLNK(about.st_mode)) {
        errno = ELOOP;
        return -1;
    }
    return ::faccessat(folder.Get(), name.c_str(), mode, 0);
}

int UnlinkThroughDoor(const char *path)
{
    int removed = 0;
    if (RemoveIndex(path, removed))
        return removed;
    std::string root, relative;
    if (!BelowRoot(path, root, relative))
        return Own().unlink(path);
    const fs::FileRefusal why = fs::RemoveBelow(root, relative);
    if (why == fs::FileRefusal::None)
        return 0;
    errno = ErrnoOf(why);
    return -1;
}

// SQLite's "openDirectory": the folder of a file, to make a file's creation or
// removal durable.
int OpenDirectoryThroughDoor(const char *file, int *fd)
{
    std::string root, relative, name;
    if (!BelowRoot(file, root, relative))
        return Own().openDirectory(file, fd);
    *fd = FolderOf(root, relative, name);
    return *fd >= 0 ? SQLITE_OK : SQLITE_CANTOPEN;
}

int FullPathname(sqlite3_vfs *, const char *name, int size, char *out)
{
    sqlite3_vfs *own = sqlite3_vfs_find("unix");
    std::string root, relative;
    // Below the root the path is taken as given: the door walks it, and SQLite
    // resolving its links first would follow them.
    if (!BelowRoot(name, root, relative))
        return own->xFullPathname(own, name, size, out);
    const std::size_t length = std::strlen(name);
    if (length >= std::size_t(size))
        return SQLITE_CANTOPEN;
    std::memcpy(out, name, length + 1);
    return SQLITE_OK;
}

template <typename Call>
void Route(sqlite3_vfs *own, const char *name, Call &kept, Call door)
{
    kept = reinterpret_cast<Call>(own->xGetSystemCall(own, name));
    own->xSetSystemCall(own, name, reinterpret_cast<sqlite3_syscall_ptr>(door));
}

// SQLite's own layer, with every call that names a file routed through the door
// for the device root (its calls are shared by every layer of its kind, so a
// store opened with plain sqlite3_open there is held to the door as well).
const char *Registered()
{
    static sqlite3_vfs layer = [] {
        sqlite3_vfs *own = sqlite3_vfs_find("unix");
        if (!own || own->iVersion < 3)
            return sqlite3_vfs{};
        SystemCalls &calls = Own();
        Route(own, "open", calls.open, OpenThroughDoor);
        Route(own, "stat", calls.stat, StatThroughDoor);
        Route(own, "lstat", calls.lstat, LstatThroughDoor);
        Route(own, "access", calls.access, AccessThroughDoor);
        Route(own, "unlink", calls.unlink, UnlinkThroughDoor);
        Route(own, "openDirectory", calls.openDirectory, OpenDirectoryThroughDoor);
        sqlite3_vfs made = *own;
        made.pNext = nullptr;
        made.zName = kLayer;
        made.xFullPathname = FullPathname;
        return made;
    }();
    static const int registered = layer.zName ? sqlite3_vfs_register(&layer, 0) : SQLITE_ERROR;
    return registered == SQLITE_OK ? layer.zName : nullptr;
}

// Routed as the library loads, not at the first store opened through the door: a
// store opened with plain sqlite3_open before then would keep its shared index
// beside it, apart from every other process's, and writers of the two indexes
// would not exclude each other.
[[maybe_unused]] const char *const g_routedAtLoad = Registered();

} // namespace
} // namespace writtenfiles

std::string SharedIndexFile(const struct stat &store)
{
    // One folder for every process of the user, whatever its environment: the
    // processes that share a store must meet on one index.
    static const char *const folder = [] {
        struct stat about {};
        return ::stat("/dev/shm", &about) == 0 && S_ISDIR(about.st_mode) && ::access("/dev/shm", W_OK | X_OK) == 0
                   ? "/dev/shm"
                   : "/tmp";
    }();
    char name[96];
    std::snprintf(name, sizeof name, "%s/trelin-shm-%llx-%llx", folder, static_cast<unsigned long long>(store.st_dev),
                  static_cast<unsigned long long>(store.st_ino));
    return name;
}

const char *WrittenLayer()
{
    return writtenfiles::Registered();
}

const char *DescriptorLayer()
{
    return descriptorfiles::Registered();
}

std::string NameDescriptor(int fd, const std::string &hostPath)
{
    descriptorfiles::Names &names = descriptorfiles::TheNames();
    const std::lock_guard guard(names.lock);
    std::string name = descriptorfiles::kPrefix + std::to_string(++names.next);
    names.files[name] = descriptorfiles::Named{fd, hostPath, false};
    return name;
}

void ForgetDescriptor(const std::string &name)
{
    descriptorfiles::Names &names = descriptorfiles::TheNames();
    const std::lock_guard guard(names.lock);
    const auto found = names.files.find(name);
    if (found == names.files.end() || found->second.taken)
        return;
    io::UniqueFd(found->second.fd).Reset();
    names.files.erase(found);
}

} // namespace platform::sql
