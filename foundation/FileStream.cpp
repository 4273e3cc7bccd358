#include "foundation/FileStream.h"

#include "platform/fs/CePath.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lodrin {

FileStream::~FileStream()
{
    Close();
}

bool FileStream::Open(const char16_t *path, int)
{
    Close();
    if (!path)
        return false;
    const std::string host = platform::fs::HostPath(path);
    int file;
    do
        file = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
    while (file < 0 && errno == EINTR);
    if (file < 0)
        return false;
    struct stat info;
    // Sizes and positions are 32-bit: a larger file, or one without a size, is refused.
    if (::fstat(file, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > INT_MAX) {
        ::close(file);
        return false;
    }
    m_file = file;
    m_size = static_cast<int>(info.st_size);
    m_position = 0;
    return true;
}

int FileStream::GetSize()
{
    return m_size;
}

int FileStream::GetPosition()
{
    return m_position;
}

int FileStream::ReadAt(void *buffer, int offset, int count)
{
    if (m_file < 0 || !buffer || offset < 0 || count < 0)
        return -1;
    Seek(offset, 0);
    return Read(buffer, count);
}

int FileStream::Read(void *buffer, int count)
{
    if (m_file < 0 || !buffer || count < 0)
        return -1;
    int done = 0;
    while (done < count) {
        const ssize_t got = ::read(m_file, static_cast<char *>(buffer) + done, size_t(count - done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (got == 0)
            break;
        done += int(got);
    }
    m_position += done;
    return done;
}

int FileStream::Seek(int offset, int origin)
{
    if (m_file < 0)
        return 0;
    const int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
    const off_t moved = ::lseek(m_file, off_t(offset), whence);
    if (moved < 0 || moved > INT_MAX)
        return 0;
    m_position = int(moved);
    return m_position;
}

int FileStream::Write(const void *buffer, int count)
{
    if (m_file < 0 || !buffer || count < 0)
        return -1;
    int done = 0;
    while (done < count) {
        const ssize_t put = ::write(m_file, static_cast<const char *>(buffer) + done, size_t(count - done));
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        done += int(put);
    }
    m_position += done;
    return done;
}

bool FileStream::WriteInt(std::int32_t value)
{
    return Write(&value, sizeof value) == int(sizeof value);
}

bool FileStream::WriteFloat(float value)
{
    std::int32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return WriteInt(bits);
}

bool FileStream::WriteByte(std::uint8_t value)
{
    return Write(&value, 1) == 1;
}

bool FileStream::WriteString(const Bstrlib::BString &text)
{
    const std::int32_t length = text.length();
    if (!WriteInt(length))
        return false;
    const int bytes = length * int(sizeof(char16_t));
    return Write(static_cast<const char16_t *>(text), bytes) == bytes;
}

void FileStream::Close()
{
    if (m_file >= 0) {
        ::close(m_file);
        m_file = -1;
    }
    m_size = 0;
    m_position = 0;
}

} // namespace lodrin
