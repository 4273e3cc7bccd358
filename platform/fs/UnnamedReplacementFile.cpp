#include "platform/fs/UnnamedReplacementFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <random>
#include <stop_token>
#include <thread>

#include "platform/fs/CePath.h"
#include "platform/fs/DiskFlusher.h"
#include "platform/fs/HostFile.h"

namespace platform::fs {

UnnamedReplacementFile::UnnamedReplacementFile() = default;

UnnamedReplacementFile::~UnnamedReplacementFile()
{
    Discard();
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
    io::UniqueFd fd(::openat(folder.Get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (!fd) {
        // A file system without unnamed files: a named one beside the target.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return false;
        return m_named.CreateInDeviceRoot(host);
    }
    m_folder = std::move(folder);
    m_fd = std::move(fd);
    m_target = std::move(name);
    m_flushes.Restart();
    return true;
}

bool UnnamedReplacementFile::Write(const void *data, std::size_t size)
{
    if (m_named.IsOpen())
        return m_named.Write(data, size);
    if (!m_fd || (!data && size != 0) || !m_fd.WriteAll(data, size))
        return false;
    m_flushes.Wrote(m_fd.Get(), size);
    return true;
}

bool UnnamedReplacementFile::Truncate()
{
    if (m_named.IsOpen())
        return m_named.Truncate();
    m_flushes.Restart();
    return m_fd && ::ftruncate(m_fd.Get(), 0) == 0 && ::lseek(m_fd.Get(), 0, SEEK_SET) == 0;
}

bool UnnamedReplacementFile::Commit()
{
    if (m_named.IsOpen())
        return m_named.Commit();
    if (!m_fd)
        return false;
    m_flushes.Stop();
    bool done = ::fsync(m_fd.Get()) == 0;
    // The file gets a name of its own beside the target, then takes the target's
    // place; the name is the system's way to the open file, not a link to follow.
    std::string named;
    if (done) {
        char self[48];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", m_fd.Get());
        std::random_device random;
        done = false;
        for (int attempt = 0; attempt < 16 && !done; ++attempt) {
            char suffix[16];
            std::snprintf(suffix, sizeof suffix, ".part-%06x", unsigned(random()) & 0xFFFFFFu);
            named = m_target + suffix;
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
    m_folder.Reset();
    m_target.clear();
    return done;
}

void UnnamedReplacementFile::Discard()
{
    m_named.Discard();
    m_flushes.Stop();
    m_fd.Reset();
    m_folder.Reset();
    m_target.clear();
}

} // namespace platform::fs
