/*
 * Read-only stream over one platform file, with failures raised as debug assertions and also
 * returned to the caller. ReadAt is Seek from the start followed by Read, so it leaves the file
 * position after the bytes it read.
 */
#include "tavra/include/FileStream.h"

#include "tavra/include/Debug.h"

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
    // Closing first means that a null path also leaves the stream closed.
    Close();
    return path && m_file.Open(path, platform::fs::File::Mode::Read);
}

int FileStream::Read(void *buffer, int count)
{
    const int got = m_file.Read(buffer, count);
    if (got < 0)
        AssertFalse(__LINE__);
    return got;
}

int FileStream::ReadAt(void *buffer, int offset, int count)
{
    // Bad arguments are refused before Seek, so they leave the position unchanged.
    if (!m_file.IsOpen() || !buffer || offset < 0 || count < 0) {
        AssertFalse(__LINE__);
        return -1;
    }
    Seek(offset, Begin);
    return Read(buffer, count);
}

int FileStream::Seek(int offset, int origin)
{
    // An origin that is neither Current nor End counts as Begin.
    const auto from = origin == Current ? platform::fs::File::Current
                      : origin == End   ? platform::fs::File::End
                                        : platform::fs::File::Begin;
    const int at = m_file.Seek(offset, from);
    if (at < 0) {
        AssertFalse(__LINE__);
        return 0;
    }
    return at;
}

int FileStream::Write(const void *buffer, int count)
{
    const int put = m_file.Write(buffer, count);
    if (put < 0)
        AssertFalse(__LINE__);
    return put;
}

void FileStream::Close()
{
    m_file.Close();
}

} // namespace tavra
