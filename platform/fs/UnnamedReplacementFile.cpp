#include "platform/fs/UnnamedReplacementFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "platform/fs/CePath.h"
#include "platform/fs/DiskFlusher.h"
#include "platform/fs/HostFile.h"

namespace platform::fs {

namespace {

constexpr std::string_view kPartInfix = ".download-";
constexpr std::size_t kPartDigits = 6;
constexpr int kAttempts = 16;
// Deeper folders than this are not swept.
constexpr int kMaxSweepDepth = 32;

// A name for the part file of `target`, new at each call.
std::string PartName(const std::string &target, std::random_device &random)
{
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%06x", unsigned(random()) & 0xFFFFFFu);
    return target + std::string(kPartInfix) + suffix;
}

// Where the file system takes no unnamed file, as on a storage card.
bool UnnamedFilesRefused(int error)
{
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// Tests stand in for such a file system, which they cannot mount, with this
// variable set (its name is not one of the TRELIN_ ones a shell's tests reset).
bool NoUnnamedFiles()
{
    const char *refused = std::getenv("TRELINTEST_NO_UNNAMED_FILES");
    return refused && *refused;
}

// Takes the lock of a file just made; false when a sweep holds it or removed the
// file before the lock was taken (a sweep removes only what it holds locked).
bool LockNew(int fd)
{
    struct stat info;
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &info) == 0 && info.st_nlink > 0;
}

int SweepFolder(int folder, int depth)
{
    DIR *list = ::fdopendir(folder);
    if (!list) {
        ::close(folder);
        return 0;
    }
    std::vector<std::string> folders, parts;
    while (const dirent *entry = ::readdir(list)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            struct stat info;
            if (::fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        if (type == DT_DIR)
            folders.emplace_back(name);
        else if (type == DT_REG && UnnamedReplacementFile::IsPartName(name))
            parts.emplace_back(name);
    }
    int removed = 0;
    for (const std::string &name : parts) {
        io::UniqueFd part(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat held, named;
        // Only a regular file no writer holds, and still the one of that name.
        if (part && ::fstat(part.Get(), &held) == 0 && S_ISREG(held.st_mode) &&
            ::flock(part.Get(), LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == held.st_dev &&
            named.st_ino == held.st_ino && ::unlinkat(folder, name.c_str(), 0) == 0)
            ++removed;
    }
    for (const std::string &name : folders) {
        const int below = depth < kMaxSweepDepth
                              ? ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                              : -1;
        if (below >= 0)
            removed += SweepFolder(below, depth + 1);
    }
    ::closedir(list);
    return removed;
}

} // namespace

UnnamedReplacementFile::UnnamedReplacementFile() = default;

UnnamedReplacementFile::~UnnamedReplacementFile()
{
    Discard();
}

bool UnnamedReplacementFile::IsPartName(std::string_view name)
{
    const std::size_t infix = name.rfind(kPartInfix);
    if (infix == std::string_view::npos || infix == 0 || name.size() != infix + kPartInfix.size() + kPartDigits)
        return false;
    for (const char c : name.substr(infix + kPartInfix.size()))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

bool UnnamedReplacementFile::Create(std::u16string_view targetCePath)
{
    Discard();
    const std::string host = HostPath(targetCePath);
    std::string root, relative;
    if (host.empty() || !SplitAtDeviceRoot(host, root, relative))
        return false;
    const std::size_t slash = relative.rfind('/');
    std::string name(slash == std::string::npos ? relative : relative.substr(slash + 1));
    if (name.empty() || name == "." || name == "..")
        return false;
    const std::string_view path =
        slash == std::string::npos ? std::string_view() : std::string_view(relative).substr(0, slash);
    io::UniqueFd folder(OpenFolderBelow(root, path));
    if (!folder)
        return false;
    io::UniqueFd fd;
    std::string part;
    if (!NoUnnamedFiles())
        fd.Reset(::openat(folder.Get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (fd) {
        if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0)
            return false;
    } else {
        if (!NoUnnamedFiles() && !UnnamedFilesRefused(errno))
            return false;
        // A file system without unnamed files: a named part file beside the target,
        // locked before anything is written to it.
        std::random_device random;
        for (int attempt = 0; attempt < kAttempts && !fd; ++attempt) {
            part = PartName(name, random);
            constexpr int kFlags = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
            fd.Reset(::openat(folder.Get(), part.c_str(), kFlags, 0600));
            if (!fd && errno != EEXIST && errno != EINTR)
                return false;
            if (fd && !LockNew(fd.Get())) {
                fd.Reset();
                ::unlinkat(folder.Get(), part.c_str(), 0);
            }
        }
        if (!fd)
            return false;
    }
    m_folder = std::move(folder);
    m_fd = std::move(fd);
    m_target = std::move(name);
    m_part = std::move(part);
    m_flushes.Restart();
    return true;
}

bool UnnamedReplacementFile::Write(const void *data, std::size_t size)
{
    if (!m_fd || (!data && size != 0) || !m_fd.WriteAll(data, size))
        return false;
    m_flushes.Wrote(m_fd.Get(), size);
    return true;
}

bool UnnamedReplacementFile::Truncate()
{
    m_flushes.Restart();
    return m_fd && ::ftruncate(m_fd.Get(), 0) == 0 && ::lseek(m_fd.Get(), 0, SEEK_SET) == 0;
}

bool UnnamedReplacementFile::Commit()
{
    if (!m_fd)
        return false;
    m_flushes.Stop();
    // The lock goes with the open file, which a second descriptor keeps open once
    // the file is closed, until its part file's name is gone.
    const io::UniqueFd lock(::fcntl(m_fd.Get(), F_DUPFD_CLOEXEC, 0));
    bool done = lock && ::fsync(m_fd.Get()) == 0;
    // An unnamed file gets a part file's name beside the target, then takes the
    // target's place; the name is the system's way to the open file, not a link
    // to follow.
    std::string named = m_part;
    if (done && named.empty()) {
        char self[48];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", m_fd.Get());
        std::random_device random;
        done = false;
        for (int attempt = 0; attempt < kAttempts && !done; ++attempt) {
            named = PartName(m_target, random);
            done = ::linkat(AT_FDCWD, self, m_folder.Get(), named.c_str(), AT_SYMLINK_FOLLOW) == 0;
            if (!done && errno != EEXIST)
                break;
        }
        if (!done)
            named.clear();
    }
    // Its own close: a file whose last bytes failed to land is not put in place.
    done = ::close(m_fd.Release()) == 0 && done;
    if (done)
        done = ::renameat(m_folder.Get(), named.c_str(), m_folder.Get(), m_target.c_str()) == 0;
    if (!done && !named.empty())
        ::unlinkat(m_folder.Get(), named.c_str(), 0);
    m_part.clear();
    m_folder.Reset();
    m_target.clear();
    return done;
}

void UnnamedReplacementFile::Discard()
{
    m_flushes.Stop();
    if (!m_part.empty() && m_folder)
        ::unlinkat(m_folder.Get(), m_part.c_str(), 0);
    m_part.clear();
    m_fd.Reset();
    m_folder.Reset();
    m_target.clear();
}

int UnnamedReplacementFile::SweepParts(const std::string &folder)
{
    const int top = OpenFolderBelow(folder, "");
    return top < 0 ? 0 : SweepFolder(top, 0);
}

} // namespace platform::fs
