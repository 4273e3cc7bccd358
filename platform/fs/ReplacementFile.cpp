#include "platform/fs/ReplacementFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <random>
#include <unistd.h>

#include "platform/fs/CePath.h"
#include "platform/fs/HostFile.h"

namespace platform::fs {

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
    const int parent = OpenFolderBelow(folder, path);
    if (parent < 0)
        return false;
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".part-%06x", unsigned(random()) & 0xFFFFFFu);
        std::string temporary = name + suffix;
        const int fd = ::openat(parent, temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            m_folder = parent;
            m_fd = fd;
            m_temporary = std::move(temporary);
            m_target = std::move(name);
            return true;
        }
        if (errno != EEXIST && errno != EINTR)
            break;
    }
    ::close(parent);
    return false;
}

bool ReplacementFile::Write(const void *data, std::size_t size)
{
    if (m_fd < 0 || (!data && size != 0))
        return false;
    const char *bytes = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t written = ::write(m_fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool ReplacementFile::Truncate()
{
    return m_fd >= 0 && ::ftruncate(m_fd, 0) == 0 && ::lseek(m_fd, 0, SEEK_SET) == 0;
}

bool ReplacementFile::Commit()
{
    if (m_fd < 0)
        return false;
    const bool synced = ::fsync(m_fd) == 0;
    const bool closed = ::close(m_fd) == 0;
    m_fd = -1;
    const bool renamed = synced && closed && ::renameat(m_folder, m_temporary.c_str(), m_folder, m_target.c_str()) == 0;
    if (!renamed)
        ::unlinkat(m_folder, m_temporary.c_str(), 0);
    m_temporary.clear();
    ::close(m_folder);
    m_folder = -1;
    return renamed;
}

void ReplacementFile::Discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.empty()) {
        ::unlinkat(m_folder, m_temporary.c_str(), 0);
        m_temporary.clear();
    }
    if (m_folder >= 0) {
        ::close(m_folder);
        m_folder = -1;
    }
}

bool RemoveFile(std::u16string_view cePath)
{
    const std::string path = HostPath(cePath);
    return !path.empty() && ::unlink(path.c_str()) == 0;
}

bool PathExists(std::u16string_view cePath)
{
    struct stat info;
    const std::string path = HostPath(cePath);
    return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

} // namespace platform::fs
