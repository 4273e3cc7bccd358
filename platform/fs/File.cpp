/*
 * Wraps a descriptor together with a 32-bit size and position that are tracked here rather than
 * asked of the kernel each time. Open, OpenHost and CreateBelow all end in Adopt, which checks the
 * file and sets all three fields. Read, Write and Seek then keep the position in step, and Close
 * returns everything to the empty state.
 */
#include "platform/fs/File.h"

#include "platform/debug/DumpFile.h"
#include "platform/fs/CePath.h"
#include "platform/fs/HostFile.h"
#include "platform/fs/OpenPath.h"
#include "platform/io/UniqueFd.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform::fs {
using io::UniqueFd;

File::~File()
{
    Close();
}

// The source's size and position go to zero, as Close leaves them.
File::File(File &&other) noexcept
    : m_fd(std::move(other.m_fd)), m_size(std::exchange(other.m_size, 0)),
      m_position(std::exchange(other.m_position, 0))
{
}

File &File::operator=(File &&other) noexcept
{
    if (this != &other) {
        m_fd = std::move(other.m_fd);
        m_size = std::exchange(other.m_size, 0);
        m_position = std::exchange(other.m_position, 0);
    }
    return *this;
}

std::uint64_t File::LastWriteTime() const noexcept
{
    struct stat info {};
    if (!m_fd || fstat(m_fd.Get(), &info) != 0)
        return 0;
    // Seconds between 1601-01-01 and 1970-01-01.
    constexpr std::int64_t kEpochSeconds = 11644473600;
    // A modification time of 0 s and 500 ns gives 116444736000000000 + 5 units. Times before 1601
    // would be negative and are reported as 0.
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
    return Adopt(OpenFile(hostPath, options));
}

// The descriptor is owned from the first lines, so every refusal closes it. The fields are set
// only after all checks pass, leaving the File closed on failure.
bool File::Adopt(int descriptor)
{
    Close();
    UniqueFd fd(descriptor);
    struct stat info;
    // Positions are 32-bit: a larger file, or one without a size, is refused rather than cut.
    if (!fd || ::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > INT_MAX)
        return false;
    m_size = int(info.st_size);
    // Appended writes land at the end, so a 100-byte file opened that way starts at position 100.
    m_position = (::fcntl(fd.Get(), F_GETFL) & O_APPEND) ? m_size : 0;
    m_fd = std::move(fd);
    return true;
}

bool File::CreateBelow(std::u16string_view ceFolder, std::u16string_view relativePath)
{
    Close();
    const std::string folder = HostPath(ceFolder);
    std::u16string full(ceFolder);
    full += u'\\';
    full += relativePath;
    // Resolved as every device path is (without regard to case); nothing outside
    // the folder is taken.
    const std::string target = HostPath(full);
    // The length test comes first so that the index is in range. For a folder ending in Logs, both
    // Logs itself and Logs2/a are refused.
    if (target.size() <= folder.size() + 1 || target.compare(0, folder.size(), folder) != 0 ||
        target[folder.size()] != '/')
        return false;
    if (!platform::debug::dumpfile::OpenPrivateFolder(folder.c_str()))
        return false;
    // Made or opened by the one rule (from the device root, no link followed), and
    // emptied only when it is this user's own.
    UniqueFd fd(OpenFile(target, OpenOptions{OpenAccess::ReadWrite, true, false, false, 0600}));
    // Opening does not empty the file; ftruncate runs last, once the owner is known, so another
    // user's file keeps its contents.
    struct stat info;
    if (!fd || ::fstat(fd.Get(), &info) != 0 || info.st_uid != ::geteuid() || ::ftruncate(fd.Get(), 0) != 0)
        return false;
    // Release gives up ownership here, since Adopt takes the descriptor over and would otherwise
    // share it.
    return Adopt(fd.Release());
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
    // Cuts the buffer to what was really read, in case the file shrank after its size was taken.
    bytes.resize(std::size_t(read));
    return true;
}

void File::Close() noexcept
{
    m_fd.Reset();
    m_size = 0;
    m_position = 0;
}

int File::Read(void *buffer, int count)
{
    if (!m_fd || !buffer || count < 0)
        return -1;
    const long done = m_fd.ReadUpTo(buffer, size_t(count));
    if (done < 0)
        return -1;
    m_position += int(done);
    return int(done);
}

int File::Write(const void *buffer, int count)
{
    if (!m_fd || !buffer || count < 0)
        return -1;
    // Subtracting avoids overflow in the test itself: at position INT_MAX - 10, a count of 11 is
    // refused before anything is written.
    if (count > INT_MAX - m_position)
        return -1;
    if (!m_fd.WriteAll(buffer, size_t(count)))
        return -1;
    m_position += count;
    // In a 100-byte file, 20 bytes written at 90 make the size 110, while 10 written at 0 leave it
    // at 100.
    if (m_position > m_size)
        m_size = m_position;
    return count;
}

int File::Seek(int offset, Origin origin)
{
    if (!m_fd)
        return -1;
    const int whence = origin == Current ? SEEK_CUR : origin == End ? SEEK_END : SEEK_SET;
    const off_t at = ::lseek(m_fd.Get(), off_t(offset), whence);
    if (at < 0 || at > INT_MAX)
        return -1;
    m_position = int(at);
    return m_position;
}

} // namespace platform::fs
