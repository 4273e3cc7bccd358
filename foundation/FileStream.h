#pragma once
// The shell's binary file stream over the platform's device file. Open opens for
// reading only, so the write operations fail on every stream it opened; they
// write 32-bit values little-endian and strings as a 32-bit unit count followed
// by the UTF-16 units.
#include <cstdint>

#include "foundation/BString.h"
#include "platform/fs/File.h"

namespace lodrin {

class FileStream {
public:
    FileStream() = default;
    virtual ~FileStream();
    FileStream(const FileStream &) = delete;
    FileStream &operator=(const FileStream &) = delete;

    // A device path; the mode is accepted and ignored.
    bool Open(const char16_t *path, int mode);

    virtual int GetSize();
    virtual int GetPosition();
    // -1 when closed, for a null buffer, a negative offset or count, or a failed read.
    virtual int ReadAt(void *buffer, int offset, int count);
    virtual int Read(void *buffer, int count);
    // Origin 1: the current position, 2: the end, anything else: the start.
    // The new position; 0 when closed or when the move fails.
    virtual int Seek(int offset, int origin);
    virtual bool WriteString(const Bstrlib::BString &text);
    virtual bool WriteInt(std::int32_t value);
    virtual bool WriteFloat(float value);
    virtual bool WriteByte(std::uint8_t value);
    virtual int Write(const void *buffer, int count);
    virtual void Close();

    bool IsOpen() const noexcept { return m_file.IsOpen(); }

private:
    platform::fs::File m_file;
};

} // namespace lodrin
