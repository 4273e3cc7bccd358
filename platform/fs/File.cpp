#include "platform/fs/File.h"

#include "platform/debug/DumpFile.h"
#include "platform/fs/CePath.h"
#include "platform/fs/FileKind.h"
#include "platform/fs/OpenPath.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform::fs {

File::~File()
{
    Close();
}

File::File(File &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_size(std::exchange(other.m_size, 0)),
      m_position(std::exchange(other.m_position, 0))
{
}

File &File::operator=(File &&other) noexcept
{
    if (this != &other) {
        Close();
        m_fd = std::exchange(other.m_fd, -1);
        m_size = std::exchange(other.m_size, 0);
        m_position = std::exchange(other.m_position, 0);
    }
    return *this;
}

std::uint64_t File::LastWriteTime() const noexcept
{
    struct stat info {};
    if (m_fd < 0 || fstat(m_fd, &info) != 0)
        return 0;
    // Seconds between 1601-01-01 and 1970-01-01.
    constexpr std::int64_t kEpochSeconds = 11644473600;
    const std::int64_t seconds = static_cast<std::int64_t>(info.st_mtim.tv_sec) + kEpochSeconds;
    if (seconds < 0)
        return 0;
    return static_cast<std::uint64_t>(seconds) * 10000000u + static_cast<std::uint64_t>(info.st_mtim.tv_nsec) / 100u;
}

bool File::Open(std::u16string_view cePath, Mode mode)
{
    return OpenHost(OpenPath(cePath), mode);
}

bool File::OpenHost(const std::string &hostPath, Mode mode)
{
    Close();
    OpenOptions options;
    switch (mode) {
    case Mode::Read: break;
    case Mode::Create: options = {OpenAccess::ReadWrite, true, true, false}; break;
    case Mode::Append: options = {OpenAccess::Write, true, false, true}; break;
    }
    return Adopt(OpenRegularFile(hostPath, options));
}

bool File::Adopt(int fd)
{
    Close();
    if (fd < 0)
        return false;
    struct stat info;
    // Positions are 32-bit: a larger file, or one without a size, is refused rather than cut.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > INT_MAX) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_size = int(info.st_size);
    m_position = (::fcntl(fd, F_GETFL) & O_APPEND) ? m_size : 0;
    return true;
}

namespace {

// The file `name` in the folder, created or emptied; -1 when it is anything but a
// regular file of ours with one name.
int CreateOrEmpty(int folder, const char *name)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        int fd = ::openat(folder, name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0) {
            struct stat info;
            if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
                info.st_nlink != 1 || ::ftruncate(fd, 0) != 0) {
                ::close(fd);
                return -1;
            }
            ::fcntl(fd, F_SETFL, 0);
            return fd;
        }
        if (errno != ENOENT)
            return -1;
        fd = ::openat(folder, name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST) // else made meanwhile: look again
            return -1;
    }
    return -1;
}

} // namespace

bool File::CreateBelow(std::u16string_view ceFolder, std::u16string_view relativePath)
{
    Close();
    const std::string folder = HostPath(ceFolder);
    std::u16string full(ceFolder);
    full += u'\\';
    full += relativePath;
    // Resolved as every device path is (without regard to case); only the part
    // below the folder is walked, one name at a time.
    const std::string target = HostPath(full);
    if (target.size() <= folder.size() + 1 || target.compare(0, folder.size(), folder) != 0 ||
        target[folder.size()] != '/')
        return false;
    int dir = platform::debug::dumpfile::OpenPrivateFolder(folder.c_str());
    std::size_t start = folder.size() + 1;
    while (dir >= 0) {
        const std::size_t slash = target.find('/', start);
        const std::string name = target.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (slash == std::string::npos) {
            const int fd = CreateOrEmpty(dir, name.c_str());
            ::close(dir);
            return Adopt(fd);
        }
        const int next = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(dir);
        dir = next;
        start = slash + 1;
    }
    return false;
}

bool File::ReadAll(const std::string &hostPath, std::string &bytes)
{
    File file;
    if (!file.OpenHost(hostPath, Mode::Read))
        return false;
    bytes.resize(std::size_t(file.Size()));
    const int read = file.Read(bytes.data(), file.Size());
    if (read < 0)
        return false;
    bytes.resize(std::size_t(read));
    return true;
}

void File::Close() noexcept
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_size = 0;
    m_position = 0;
}

int File::Read(void *buffer, int count)
{
    if (m_fd < 0 || !buffer || count < 0)
        return -1;
    size_t done = 0;
    while (done < size_t(count)) {
        const ssize_t got = ::read(m_fd, static_cast<char *>(buffer) + done, size_t(count) - done);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (got == 0)
            break;
        done += size_t(got);
    }
    m_position += int(done);
    return int(done);
}

int File::Write(const void *buffer, int count)
{
    if (m_fd < 0 || !buffer || count < 0)
        return -1;
    if (count > INT_MAX - m_position)
        return -1;
    size_t done = 0;
    while (done < size_t(count)) {
        const ssize_t put = ::write(m_fd, static_cast<const char *>(buffer) + done, size_t(count) - done);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        done += size_t(put);
    }
    m_position += int(done);
    if (m_position > m_size)
        m_size = m_position;
    return int(done);
}

int File::Seek(int offset, Origin origin)
{
    if (m_fd < 0)
        return -1;
    const int whence = origin == Current ? SEEK_CUR : origin == End ? SEEK_END : SEEK_SET;
    const off_t at = ::lseek(m_fd, off_t(offset), whence);
    if (at < 0 || at > INT_MAX)
        return -1;
    m_position = int(at);
    return m_position;
}

} // namespace platform::fs
