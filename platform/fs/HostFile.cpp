/*
 * Opens, reads, makes, removes and renames host files under two rules. Plain reads let the kernel
 * follow links and then ask the opened descriptor where it ended up. Writes and changes walk down
 * from a base folder one part at a time with O_NOFOLLOW and act on the last name relative to the
 * folder they hold, so a path is not resolved a second time. Both ways of opening a file end in
 * Vet before the descriptor reaches the caller. A shared hook, when set, is given the path once a
 * read is vetted or a walk has reached its folder.
 */
#include "platform/fs/HostFile.h"

#include "platform/fs/ConfinedPath.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/io/UniqueFd.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <limits>
#include <string>

namespace platform::fs {
using io::UniqueFd;
namespace {

// Openers call this with None first, so that a success does not leave an older reason in the
// caller's variable.
FileRefusal Refuse(FileRefusal refusal, FileRefusal *why)
{
    if (why)
        *why = refusal;
    return refusal;
}

// ELOOP is what O_NOFOLLOW gives for a link at the last part of a path, hence Link; it also covers
// a chain of links that never ends.
FileRefusal FromErrno(int error)
{
    switch (error) {
    case ENOENT: return FileRefusal::Missing;
    case ELOOP: return FileRefusal::Link;
    case EISDIR:
    case ENXIO: // a socket, or a FIFO with no reader when opened to write
    case ENODEV: return FileRefusal::NotAFile;
    default: return FileRefusal::Failed;
    }
}

// What a name in the folder is, when opening it did not tell.
FileRefusal Classify(int folder, const std::string &name, int error)
{
    struct stat info;
    // O_DIRECTORY together with O_NOFOLLOW can report ENOTDIR for a link just as for a plain file,
    // so the entry itself is looked at to tell them apart.
    if (error == ENOTDIR && ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
        return S_ISLNK(info.st_mode) ? FileRefusal::Link : FileRefusal::NotAFile;
    return FromErrno(error);
}

// A signal can interrupt an open that waits. `mode` matters only when `flags` holds O_CREAT.
int OpenRetrying(int folder, const char *name, int flags, unsigned mode)
{
    int fd;
    do
        fd = ::openat(folder, name, flags, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// Splits "a/b/c" into its parts; false on "." or "..", which would leave the walk.
bool Parts(std::string_view relative, std::string &first, std::string_view &rest)
{
    // Doubled slashes vanish here: "a//b" gives "a" with "/b" left, and the next call gives "b".
    // `relative` is a copy, so callers may pass the same variable as input and as `rest`.
    while (!relative.empty() && relative.front() == '/')
        relative.remove_prefix(1);
    const std::size_t slash = relative.find('/');
    first = std::string(relative.substr(0, slash));
    rest = slash == std::string_view::npos ? std::string_view() : relative.substr(slash + 1);
    return first != "." && first != "..";
}

bool HasMoreParts(std::string_view rest)
{
    // Slashes alone name nothing more, so a walk over "a/b/" ends after "b" and does not try to
    // open an empty name.
    return rest.find_first_not_of('/') != std::string_view::npos;
}

} // namespace

const char *Describe(FileRefusal refusal)
{
    switch (refusal) {
    case FileRefusal::None: return "no refusal";
    case FileRefusal::Missing: return "no such file";
    case FileRefusal::NotAFile: return "not a regular file";
    case FileRefusal::TooLarge: return "larger than its limit";
    case FileRefusal::Link: return "a link where a real file or folder is needed";
    case FileRefusal::Outside: return "a link out of the device root";
    case FileRefusal::Failed: break;
    }
    return "the system refused it";
}

namespace {

// Stored with release and loaded with acquire, so what the setting thread prepared beforehand is
// visible to the thread that calls the hook. Users load it once into a local, so a change to null
// cannot fall between the test and the call.
std::atomic<CheckedFileHook> g_checkedHook{nullptr};

// What every opened file must be, however it was reached: a regular file (inside
// the device root when `confinedTo` names a path below it), within the limit, and
// for a writer the file's only name (another name may stand anywhere: writing it
// would write there). Only then is it emptied when asked, and made blocking.
FileRefusal Vet(int fd, const OpenOptions &options, const std::string *confinedTo)
{
    struct stat info;
    // The checks ask the descriptor, not the path, so they hold for the very file that will be
    // used even if its name now leads elsewhere.
    if (::fstat(fd, &info) != 0)
        return FileRefusal::Failed;
    if (!S_ISREG(info.st_mode))
        return FileRefusal::NotAFile;
    if (confinedTo && !OpenedInsideDeviceRoot(fd, *confinedTo))
        return FileRefusal::Outside;
    if (std::uint64_t(info.st_size) > options.limit)
        return FileRefusal::TooLarge;
    if (options.access != OpenAccess::Read && info.st_nlink > 1)
        return FileRefusal::Link;
    if (options.empty && ::ftruncate(fd, 0) != 0)
        return FileRefusal::Failed;
    ::fcntl(fd, F_SETFL, options.append ? O_APPEND : 0);
    return FileRefusal::None;
}

// Takes the descriptor over: on a refusal it is closed when `fd` goes out of scope, otherwise
// ownership passes to the caller as a plain number.
int Vetted(UniqueFd fd, const OpenOptions &options, const std::string *confinedTo, FileRefusal *why)
{
    const FileRefusal refusal = Vet(fd.Get(), options, confinedTo);
    if (refusal != FileRefusal::None) {
        Refuse(refusal, why);
        return -1;
    }
    return fd.Release();
}

// `alsoWithin`, when not empty, is a folder outside the device root that a link
// of the root may lead into.
int OpenToRead(const std::string &hostPath, const OpenOptions &options, FileRefusal *why,
               const std::string &alsoWithin = {})
{
    Refuse(FileRefusal::None, why);
    // Non-blocking: opening a FIFO for reading would wait for a writer.
    UniqueFd fd(OpenRetrying(AT_FDCWD, hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0));
    if (!fd) {
        Refuse(FromErrno(errno), why);
        return -1;
    }
    // A file found within `alsoWithin` is excused from the device root check by passing null
    // below; it must still be regular and within the limit. This has to be asked before `fd` is
    // moved away.
    const bool allowed = !alsoWithin.empty() && OpenedWithin(fd.Get(), alsoWithin);
    const int checked = Vetted(std::move(fd), options, allowed ? nullptr : &hostPath, why);
    // Only a file that passed is reported, while its descriptor is already held.
    if (checked >= 0)
        if (const CheckedFileHook hook = g_checkedHook.load(std::memory_order_acquire))
            hook(hostPath);
    return checked;
}

} // namespace

int OpenFile(const std::string &hostPath, const OpenOptions &options, FileRefusal *why)
{
    // Only a pure read may pass through links. Anything that writes, creates or empties takes the
    // walk instead, where a link at the file's name is refused. Outside the device root the parent
    // folder is opened as it stands, and only the last name is held to that rule.
    if (options.access == OpenAccess::Read && !options.create && !options.empty)
        return OpenToRead(hostPath, options, why);
    std::string root, relative;
    if (SplitAtDeviceRoot(hostPath, root, relative))
        return OpenBelow(root, relative, options, why);
    return OpenInFolder(hostPath, options, why);
}

int OpenForReading(const std::string &hostPath, std::uint64_t limit, FileRefusal *why)
{
    OpenOptions options;
    options.limit = limit;
    return OpenToRead(hostPath, options, why);
}

int OpenForLoading(const std::string &hostPath, const std::string &programs, FileRefusal *why)
{
    // `programs` is the one folder outside the device root that a link may lead into; an empty
    // string grants no such exception.
    return OpenToRead(hostPath, OpenOptions{}, why, programs);
}

int OpenWithoutLinks(const std::string &hostPath, FileRefusal *why)
{
    // A read held to the writers' path rule: links that OpenForReading would follow and then check
    // are refused here outright.
    std::string root, relative;
    if (SplitAtDeviceRoot(hostPath, root, relative))
        return OpenBelow(root, relative, OpenOptions{}, why);
    return OpenInFolder(hostPath, OpenOptions{}, why);
}

int OpenFolderForReading(const std::string &hostPath, FileRefusal *why)
{
    Refuse(FileRefusal::None, why);
    UniqueFd fd(OpenRetrying(AT_FDCWD, hostPath.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC, 0));
    if (!fd) {
        // O_DIRECTORY reports a plain file as ENOTDIR, which FromErrno would turn into the vaguer
        // Failed.
        Refuse(errno == ENOTDIR ? FileRefusal::NotAFile : FromErrno(errno), why);
        return -1;
    }
    if (!OpenedInsideDeviceRoot(fd.Get(), hostPath)) {
        Refuse(FileRefusal::Outside, why);
        return -1;
    }
    if (const CheckedFileHook hook = g_checkedHook.load(std::memory_order_acquire))
        hook(hostPath);
    return fd.Release();
}

int ReopenChecked(int fd)
{
    if (fd < 0)
        return -1;
    struct stat info;
    // The reopening below is a blocking one, so anything but a regular file is turned away first;
    // a FIFO could wait there for a writer.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    // Opening the /proc entry reaches the same file without its path and gives a new read offset,
    // where dup would share the old one. The descriptor passed in stays open and remains the
    // caller's.
    return OpenRetrying(AT_FDCWD, ("/proc/self/fd/" + std::to_string(fd)).c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC, 0);
}

void SetCheckedFileHook(CheckedFileHook hook)
{
    g_checkedHook.store(hook, std::memory_order_release);
}

FileRefusal CheckReadable(const std::string &hostPath)
{
    FileRefusal why = FileRefusal::None;
    // The file is opened and closed again at once, so the answer holds only for this moment.
    const UniqueFd opened(OpenForReading(hostPath, std::numeric_limits<std::uint64_t>::max(), &why));
    return why;
}

namespace {

// The file from its start, at most `limit` bytes of it; `whole` refuses a file
// with more (one that grew past the limit since it was opened included).
FileRefusal ReadFrom(const std::string &hostPath, std::size_t limit, bool whole, std::string &bytes)
{
    bytes.clear();
    FileRefusal why = FileRefusal::None;
    // With a limit of 10 and a file of 25 bytes, `whole` is refused at this open, while a read of
    // the start passes no limit here and is cut by ReadAll.
    const UniqueFd fd(OpenForReading(hostPath, whole ? limit : UINT64_MAX, &why));
    if (!fd)
        return why;
    struct stat info;
    const std::size_t size = ::fstat(fd.Get(), &info) == 0 ? std::size_t(info.st_size) : 0;
    // Read aside first, so that a failure or a refusal leaves `bytes` empty and not half filled.
    std::string buffer;
    switch (fd.ReadAll(buffer, limit, size)) {
    case UniqueFd::ReadEnd::Failed: return FileRefusal::Failed;
    case UniqueFd::ReadEnd::Limit:
        if (whole)
            return FileRefusal::TooLarge;
        break;
    case UniqueFd::ReadEnd::End: break;
    }
    bytes = std::move(buffer);
    return FileRefusal::None;
}

} // namespace

FileRefusal ReadWholeFile(const std::string &hostPath, std::size_t limit, std::string &bytes)
{
    return ReadFrom(hostPath, limit, true, bytes);
}

FileRefusal ReadFileStart(const std::string &hostPath, std::size_t limit, std::string &bytes)
{
    return ReadFrom(hostPath, limit, false, bytes);
}

int OpenFolderBelow(const std::string &folder, std::string_view relative, FileRefusal *why)
{
    Refuse(FileRefusal::None, why);
    // The base folder is opened with links followed, since the caller vouches for it; only the
    // parts below it must be real folders.
    UniqueFd dir(OpenRetrying(AT_FDCWD, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
    if (!dir) {
        Refuse(FromErrno(errno), why);
        return -1;
    }
    // The loop consumes `relative`, so the whole of it is kept for the path given to the hook.
    const std::string_view asked = relative;
    std::string part;
    while (HasMoreParts(relative)) {
        if (!Parts(relative, part, relative)) {
            Refuse(FileRefusal::Link, why);
            return -1;
        }
        // For "a/b", "a" is opened in the base and "b" in the open "a". Each step starts from a
        // held descriptor, so swapping an earlier part for a link no longer redirects the walk.
        UniqueFd next(OpenRetrying(dir.Get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0));
        if (!next) {
            Refuse(Classify(dir.Get(), part, errno), why);
            return -1;
        }
        dir = std::move(next);
    }
    if (const CheckedFileHook hook = g_checkedHook.load(std::memory_order_acquire))
        hook(asked.empty() ? folder : folder + "/" + std::string(asked));
    return dir.Release();
}

int OpenBelow(const std::string &folder, std::string_view relative, const OpenOptions &options, FileRefusal *why)
{
    Refuse(FileRefusal::None, why);
    // "a/b.txt" splits into the folders "a" and the name "b.txt"; a bare "b.txt" leaves no
    // folders, and the base itself is used.
    const std::size_t slash = relative.rfind('/');
    const std::string_view folders = slash == std::string_view::npos ? std::string_view() : relative.substr(0, slash);
    const std::string name(slash == std::string_view::npos ? relative : relative.substr(slash + 1));
    // A trailing slash leaves an empty name, which cannot be a file; "." and ".." would step
    // around the walk.
    if (name.empty() || name == "." || name == "..") {
        Refuse(name.empty() ? FileRefusal::NotAFile : FileRefusal::Link, why);
        return -1;
    }
    const UniqueFd dir(OpenFolderBelow(folder, folders, why));
    if (!dir)
        return -1;
    UniqueFd fd(OpenRetrying(dir.Get(), name.c_str(), OpenFlags(options) | O_NOFOLLOW, options.mode));
    if (!fd) {
        Refuse(Classify(dir.Get(), name, errno), why);
        return -1;
    }
    // No device root check is asked for: no link was followed below `folder`, and OpenInFolder
    // also comes here with folders that lie elsewhere.
    return Vetted(std::move(fd), options, nullptr, why);
}

int OpenInFolder(const std::string &hostPath, const OpenOptions &options, FileRefusal *why)
{
    const std::size_t slash = hostPath.rfind('/');
    // "notes" gives "." and "notes", "/notes" gives "/" and "notes", "/a/notes" gives "/a" and
    // "notes".
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : hostPath.substr(0, slash);
    return OpenBelow(folder, std::string_view(hostPath).substr(slash == std::string::npos ? 0 : slash + 1), options,
                     why);
}

int MakeFoldersBelow(const std::string &folder, std::string_view relative, FileRefusal *why)
{
    Refuse(FileRefusal::None, why);
    UniqueFd dir(OpenRetrying(AT_FDCWD, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
    if (!dir) {
        Refuse(FromErrno(errno), why);
        return -1;
    }
    std::string part, reached = folder;
    while (HasMoreParts(relative)) {
        if (!Parts(relative, part, relative)) {
            Refuse(FileRefusal::Link, why);
            return -1;
        }
        // EEXIST says only that something has the name; the open that follows accepts it if it is
        // a real folder. Folders made before a later part fails are left in place.
        if (::mkdirat(dir.Get(), part.c_str(), 0700) != 0 && errno != EEXIST) {
            Refuse(FromErrno(errno), why);
            return -1;
        }
        UniqueFd next(OpenRetrying(dir.Get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0));
        if (!next) {
            Refuse(Classify(dir.Get(), part, errno), why);
            return -1;
        }
        dir = std::move(next);
        reached += "/" + part;
        // Called for each level, whether it was just made or already there.
        if (const CheckedFileHook hook = g_checkedHook.load(std::memory_order_acquire))
            hook(reached);
    }
    return dir.Release();
}

namespace {

// The real folder (reached from `folder` with no link followed) that holds the last
// part of `relative`, and that part; -1 with the reason when there is none.
int FolderOfLast(const std::string &folder, std::string_view relative, std::string &name, FileRefusal &why)
{
    const std::size_t slash = relative.rfind('/');
    name = std::string(slash == std::string_view::npos ? relative : relative.substr(slash + 1));
    if (name.empty() || name == "." || name == "..") {
        why = name.empty() ? FileRefusal::NotAFile : FileRefusal::Link;
        return -1;
    }
    return OpenFolderBelow(folder, slash == std::string_view::npos ? std::string_view() : relative.substr(0, slash),
                           &why);
}

} // namespace

FileRefusal RemoveBelow(const std::string &folder, std::string_view relative)
{
    std::string name;
    FileRefusal why = FileRefusal::None;
    const UniqueFd dir(FolderOfLast(folder, relative, name, why));
    if (!dir)
        return why;
    // Without AT_REMOVEDIR a folder is refused, and a link is removed itself, not what it leads
    // to.
    if (::unlinkat(dir.Get(), name.c_str(), 0) == 0)
        return FileRefusal::None;
    // Linux reports a folder as EISDIR, POSIX names EPERM; EPERM can have other causes, which are
    // reported as NotAFile too.
    return errno == EISDIR || errno == EPERM ? FileRefusal::NotAFile : FromErrno(errno);
}

FileRefusal ChangeModeBelow(const std::string &folder, std::string_view relative, unsigned clear, unsigned set)
{
    std::string name;
    FileRefusal why = FileRefusal::None;
    const UniqueFd dir(FolderOfLast(folder, relative, name, why));
    if (!dir)
        return why;
    // The mode is changed on what was opened, never by name again: a link at the
    // name is not followed and a FIFO never waited on.
    const UniqueFd fd(OpenRetrying(dir.Get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0));
    if (!fd)
        return Classify(dir.Get(), name, errno);
    struct stat info;
    if (::fstat(fd.Get(), &info) != 0)
        return FromErrno(errno);
    if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode))
        return FileRefusal::NotAFile;
    // 07777 drops the file type bits. Clearing comes before setting, so a bit in both masks ends
    // up set: 0644 with clear 0222 and set 0200 stays 0644.
    const mode_t mode = (info.st_mode & 07777 & ~mode_t(clear)) | mode_t(set);
    return ::fchmod(fd.Get(), mode) == 0 ? FileRefusal::None : FromErrno(errno);
}

FileRefusal RemoveFolderBelow(const std::string &folder, std::string_view relative)
{
    std::string name;
    FileRefusal why = FileRefusal::None;
    const UniqueFd dir(FolderOfLast(folder, relative, name, why));
    if (!dir)
        return why;
    // AT_REMOVEDIR takes empty folders only; a file or a link gives ENOTDIR, and a folder with
    // entries comes out as Failed.
    if (::unlinkat(dir.Get(), name.c_str(), AT_REMOVEDIR) == 0)
        return FileRefusal::None;
    return errno == ENOTDIR ? FileRefusal::NotAFile : FromErrno(errno);
}

FolderResult MakeFolderBelow(const std::string &folder, std::string_view relative, unsigned mode)
{
    std::string name;
    FileRefusal why = FileRefusal::None;
    const UniqueFd dir(FolderOfLast(folder, relative, name, why));
    if (!dir)
        return FolderResult::Failed;
    if (::mkdirat(dir.Get(), name.c_str(), mode) == 0)
        return FolderResult::Created;
    struct stat info;
    // errno must be tested first, as fstatat may overwrite it. A link to a folder does not count
    // as Existed, because the link itself is looked at.
    return errno == EEXIST && ::fstatat(dir.Get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                   S_ISDIR(info.st_mode)
               ? FolderResult::Existed
               : FolderResult::Failed;
}

FileRefusal LinkBelow(const std::string &folder, std::string_view relative, const std::string &target)
{
    std::string name;
    FileRefusal why = FileRefusal::None;
    const UniqueFd dir(FolderOfLast(folder, relative, name, why));
    if (!dir)
        return why;
    struct stat info;
    // symlinkat never replaces a name, so an old link has to go first; a file or folder there is
    // kept and refused. `target` is stored as text and need not exist.
    if (::fstatat(dir.Get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISLNK(info.st_mode))
            return FileRefusal::NotAFile;
        if (::unlinkat(dir.Get(), name.c_str(), 0) != 0)
            return FromErrno(errno);
    }
    return ::symlinkat(target.c_str(), dir.Get(), name.c_str()) == 0 ? FileRefusal::None : FromErrno(errno);
}

FileRefusal RenameBelow(const std::string &folder, std::string_view from, std::string_view to)
{
    std::string fromName, toName;
    FileRefusal why = FileRefusal::None;
    const UniqueFd source(FolderOfLast(folder, from, fromName, why));
    if (!source)
        return why;
    const UniqueFd target(FolderOfLast(folder, to, toName, why));
    if (!target)
        return why;
    struct stat info;
    // renameat would silently replace a file at the destination, so a taken name, even a dangling
    // link, is refused beforehand. This is tested before the source, so a taken destination is
    // reported even when the source is missing.
    if (::fstatat(target.Get(), toName.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
        return FileRefusal::NotAFile;
    if (::fstatat(source.Get(), fromName.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return FromErrno(errno);
    return ::renameat(source.Get(), fromName.c_str(), target.Get(), toName.c_str()) == 0 ? FileRefusal::None
                                                                                         : FromErrno(errno);
}

FileRefusal MakeFoldersInDeviceRoot(const std::string &hostFolder)
{
    std::string root, relative;
    // A path not below the device root, the root itself included, is answered with Link.
    if (!SplitAtDeviceRoot(hostFolder, root, relative))
        return FileRefusal::Link;
    FileRefusal why = FileRefusal::None;
    // Only the folders are wanted: the descriptor is closed on return, and `why` stays None when
    // every part was reached.
    const UniqueFd made(MakeFoldersBelow(root, relative, &why));
    return why;
}

FileRefusal RemoveInDeviceRoot(const std::string &hostPath)
{
    std::string root, relative;
    if (!SplitAtDeviceRoot(hostPath, root, relative))
        return FileRefusal::Link;
    return RemoveBelow(root, relative);
}

FileRefusal ChangeModeInDeviceRoot(const std::string &hostPath, unsigned clear, unsigned set)
{
    std::string root, relative;
    if (!SplitAtDeviceRoot(hostPath, root, relative))
        return FileRefusal::Link;
    return ChangeModeBelow(root, relative, clear, set);
}

bool SplitAtDeviceRoot(const std::string &hostPath, std::string &root, std::string &relative)
{
    std::string base = DeviceRoot();
    // Trailing slashes are cut so that the separator can be tested at exactly base.size().
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    // With the base "/data/root", "/data/root/a/b" gives "a/b". "/data/rootless/a" fails on the
    // separator, and "/data/root/" is too short because nothing follows it. The size test comes
    // first and keeps the index in range. Only text is compared: links and ".." are left to the
    // walk.
    if (hostPath.size() <= base.size() + 1 || hostPath.compare(0, base.size(), base) != 0 ||
        hostPath[base.size()] != '/')
        return false;
    root = base;
    relative = hostPath.substr(base.size() + 1);
    return true;
}

int OpenInDeviceRoot(const std::string &hostPath, const OpenOptions &options, FileRefusal *why)
{
    std::string root, relative;
    // Stricter than OpenFile: a path outside the device root is refused, and even a plain read
    // follows no link below the root.
    if (!SplitAtDeviceRoot(hostPath, root, relative)) {
        Refuse(FileRefusal::Link, why);
        return -1;
    }
    return OpenBelow(root, relative, options, why);
}

} // namespace platform::fs
