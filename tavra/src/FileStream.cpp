#include "tavra/include/FileStream.h"

#include "tavra/include/Debug.h"
#include "tavra/src/HostPath.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavra {

namespace {

void AssertFalse(int line)
{
    Debug::AssertFailure(u"false", u"" __FILE__, line);
}

} // namespace

FileStream::~FileStream()
{
    Close();
}

bool FileStream::Open(const char16_t *path, int)
{
    Close();
    if (!path)
        return false;
    const std::string host = HostPath(path);
    int handle;
    do
        handle = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
    while (handle < 0 && errno == EINTR);
    if (handle < 0)
        return false;
    m_handle = handle;
    struct stat info;
    // Sizes and positions are ints: a file beyond their range is refused rather than cut.
    if (::fstat(handle, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > INT_MAX) {
        Close();
        return false;
    }
    m_size = int(info.st_size);
    m_position = 0;
    return true;
}

int FileStream::Read(void *buffer, int count)
{
    if (m_handle < 0 || !buffer || count < 0) {
        AssertFalse(__LINE__);
        return -1;
    }
    size_t done = 0;
    while (done < size_t(count)) {
        const ssize_t got = ::read(m_handle, static_cast<char *>(buffer) + done, size_t(count) - done);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            AssertFalse(__LINE__);
            return -1;
        }
        if (got == 0)
            break;
        done += size_t(got);
    }
    m_position += int(done);
    return int(done);
}

int FileStream::ReadAt(void *buffer, int offset, int count)
{
    if (m_handle < 0 || !buffer || offset < 0 || count < 0) {
        AssertFalse(__LINE__);
        return -1;
    }
    Seek(offset, Begin);
    return Read(buffer, count);
}

int FileStream::Seek(int offset, int origin)
{
    if (m_handle < 0) {
        AssertFalse(__LINE__);
        return 0;
    }
    const int whence = origin == Current ? SEEK_CUR : origin == End ? SEEK_END : SEEK_SET;
    const off_t at = ::lseek(m_handle, offset, whence);
    if (at < 0 || at > INT_MAX) {
        AssertFalse(__LINE__);
        return 0;
    }
    m_position = int(at);
    return m_position;
}

int FileStream::Write(const void *buffer, int count)
{
    if (m_handle < 0 || !buffer || count < 0) {
        AssertFalse(__LINE__);
        return -1;
    }
    const ssize_t put = ::write(m_handle, buffer, size_t(count));
    if (put < 0) {
        AssertFalse(__LINE__);
        return -1;
    }
    m_position += int(put);
    return int(put);
}

void FileStream::Close()
{
    if (m_handle >= 0)
        ::close(m_handle);
    m_handle = -1;
    m_size = 0;
    m_position = 0;
}

} // namespace tavra
