/*
 * Writes a file's new contents under a temporary name and swaps them in at the end. The Create
 * forms narrow down to CreateBelow, which fills the members only once the temporary file exists,
 * so a failed call leaves the object closed. Write and Truncate then work on that descriptor, and
 * either Commit or Discard ends the round. A non-empty m_temporary means there is still a file to
 * unlink, which is how the destructor knows whether to clean up.
 */
#include "platform/fs/ReplacementFile.h"

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <random>
#include <unistd.h>

#include "platform/fs/CePath.h"
#include "platform/fs/DiskFlusher.h"
#include "platform/fs/HostFile.h"

namespace platform::fs {
using io::UniqueFd;

ReplacementFile::ReplacementFile() = default;

ReplacementFile::~ReplacementFile()
{
    Discard();
}

bool ReplacementFile::Create(std::u16string_view targetCePath)
{
    return CreateInDeviceRoot(HostPath(targetCePath));
}

bool ReplacementFile::CreateInDeviceRoot(const std::string &hostTarget)
{
    // Dropped before the path is checked, so a refused target leaves nothing open from an earlier
    // round.
    Discard();
    std::string root, relative;
    return !hostTarget.empty() && SplitAtDeviceRoot(hostTarget, root, relative) && CreateBelow(root, relative);
}

bool ReplacementFile::CreateBelow(const std::string &folder, std::string_view relative)
{
    Discard();
    const std::size_t slash = relative.rfind('/');
    std::string name(slash == std::string_view::npos ? relative : relative.substr(slash + 1));
    if (name.empty() || name == "." || name == "..")
        return false;
    // The folder is reached from the root without following a link, and the file is
    // made and renamed within it: a link on the way cannot lead the bytes outside.
    const std::string_view path = slash == std::string_view::npos ? std::string_view() : relative.substr(0, slash);
    UniqueFd parent(OpenFolderBelow(folder, path));
    if (!parent)
        return false;
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        char suffix[16];
        // The random number is cut to 24 bits, so it takes exactly six hex digits: with ".part-"
        // and the final zero that is 13 of the 16 bytes.
        std::snprintf(suffix, sizeof suffix, ".part-%06x", unsigned(random()) & 0xFFFFFFu);
        std::string temporary = name + suffix;
        constexpr int kFlags = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
        UniqueFd fd(::openat(parent.Get(), temporary.c_str(), kFlags, 0600));
        if (fd) {
            m_folder = std::move(parent);
            m_fd = std::move(fd);
            m_temporary = std::move(temporary);
            m_target = std::move(name);
            m_flushes.Restart();
            return true;
        }
        // O_EXCL reports a name already taken as EEXIST, and the next turn draws another suffix.
        // Other errors, such as a full disk, would only repeat, so they end the loop.
        if (errno != EEXIST && errno != EINTR)
            break;
    }
    return false;
}

bool ReplacementFile::Write(const void *data, std::size_t size)
{
    if (!m_fd || (!data && size != 0))
        return false;
    if (!m_fd.WriteAll(data, size))
        return false;
    m_flushes.Wrote(m_fd.Get(), size);
    return true;
}

bool ReplacementFile::Truncate()
{
    m_flushes.Restart();
    // ftruncate leaves the file position alone. Without the lseek, a write after 100 discarded
    // bytes would land at offset 100 behind a run of zeros.
    return m_fd && ::ftruncate(m_fd.Get(), 0) == 0 && ::lseek(m_fd.Get(), 0, SEEK_SET) == 0;
}

bool ReplacementFile::Commit()
{
    if (!m_fd)
        return false;
    m_flushes.Stop();
    // Synced ahead of the rename, as otherwise a crash could leave the target's name on a file
    // whose bytes never reached the disk.
    const bool synced = ::fsync(m_fd.Get()) == 0;
    // Its own close: a file whose last bytes failed to land is not put in place.
    const bool closed = ::close(m_fd.Release()) == 0;
    const int folder = m_folder.Get();
    const bool renamed = synced && closed && ::renameat(folder, m_temporary.c_str(), folder, m_target.c_str()) == 0;
    if (!renamed)
        ::unlinkat(folder, m_temporary.c_str(), 0);
    // The name is gone by now, renamed or unlinked, so a later Discard must find nothing to
    // remove.
    m_temporary.clear();
    m_folder.Reset();
    return renamed;
}

void ReplacementFile::Discard()
{
    m_flushes.Stop();
    m_fd.Reset();
    if (!m_temporary.empty()) {
        ::unlinkat(m_folder.Get(), m_temporary.c_str(), 0);
        m_temporary.clear();
    }
    m_folder.Reset();
}

bool RemoveFile(std::u16string_view cePath)
{
    // Through the door: a link on the way (a folder linked out) does not send the
    // removal outside the device root.
    const std::string path = HostPath(cePath);
    return !path.empty() && RemoveInDeviceRoot(path) == FileRefusal::None;
}

bool PathExists(std::u16string_view cePath)
{
    struct stat info;
    const std::string path = HostPath(cePath);
    // stat follows links, so a link whose target is gone counts as nothing there.
    return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

} // namespace platform::fs
