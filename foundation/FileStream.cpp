/*
 * Forwards stream calls to one platform file, whose position is shared by reads, writes and seeks.
 * The typed writers go through the virtual Write and report success only when the full byte count
 * was written.
 */
#include "foundation/FileStream.h"

#include <cstring>

namespace lodrin {

FileStream::~FileStream()
{
    // During destruction this runs FileStream's own Close, not an override in a derived class.
    Close();
}

bool FileStream::Open(const char16_t *path, int)
{
    // The previous file is closed even when the path is null or the new open fails.
    Close();
    return path && m_file.Open(path, platform::fs::File::Mode::Read);
}

int FileStream::GetSize()
{
    return m_file.Size();
}

int FileStream::GetPosition()
{
    return m_file.Position();
}

int FileStream::ReadAt(void *buffer, int offset, int count)
{
    if (!m_file.IsOpen() || !buffer || offset < 0 || count < 0)
        return -1;
    Seek(offset, 0);
    return Read(buffer, count);
}

int FileStream::Read(void *buffer, int count)
{
    return m_file.Read(buffer, count);
}

int FileStream::Seek(int offset, int origin)
{
    const auto from = origin == 1 ? platform::fs::File::Current
                      : origin == 2 ? platform::fs::File::End
                                    : platform::fs::File::Begin;
    const int at = m_file.Seek(offset, from);
    return at < 0 ? 0 : at;
}

int FileStream::Write(const void *buffer, int count)
{
    return m_file.Write(buffer, count);
}

bool FileStream::WriteInt(std::int32_t value)
{
    return Write(&value, sizeof value) == int(sizeof value);
}

bool FileStream::WriteFloat(float value)
{
    // Copies the bit pattern without converting the number: 1.0f is written as 0x3F800000.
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
    // Three units take 4 + 6 = 10 bytes; if this second write fails, the count is already written.
    const int bytes = length * int(sizeof(char16_t));
    return Write(static_cast<const char16_t *>(text), bytes) == bytes;
}

void FileStream::Close()
{
    m_file.Close();
}

} // namespace lodrin
