#pragma once
// A file on the device, opened through the device root (and the open redirect),
// with the sizes and positions of the system's 32-bit streams. Reads and writes
// retry interruptions and short transfers, so a count short of the request means
// the end of the file.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/io/UniqueFd.h"

namespace platform::fs {

class File {
public:
    enum class Mode {
        Read,    // an existing regular file, read only
        Create,  // created or emptied, read and write
        Append,  // created when missing, writes go to the end
    };
    enum Origin { Begin = 0, Current = 1, End = 2 };

    File() = default;
    ~File();
    File(File &&other) noexcept;
    File &operator=(File &&other) noexcept;
    File(const File &) = delete;
    File &operator=(const File &) = delete;

    // A device path ("\Windows\trelin.xml"). Refuses what is not a regular file
    // and a file too large for 32-bit positions. Closes what was open first.
    bool Open(std::u16string_view cePath, Mode mode);
    // The same for a host path (UTF-8) that is already resolved.
    bool OpenHost(const std::string &hostPath, Mode mode);
    // Creates, or empties, a file below a folder of the device (a log): the folder
    // is made when missing and kept private to the user; from it down no link is
    // followed, and an existing file is emptied only when it is a regular file of
    // this user with no other name, so nothing outside the folder is ever written.
    // relativePath's folders must exist. Opened as Mode::Create.
    bool CreateBelow(std::u16string_view ceFolder, std::u16string_view relativePath);
    void Close() noexcept;

    // The whole of a regular file at a host path; false when there is none (or it
    // cannot be read), without waiting on anything that is not a file.
    static bool ReadAll(const std::string &hostPath, std::string &bytes);
    bool IsOpen() const noexcept { return m_fd.Valid(); }

    // The size when opened, grown by writes past it.
    int Size() const noexcept { return m_size; }
    int Position() const noexcept { return m_position; }
    // When the file was last written, as a universal file time (100 ns units
    // since 1601); 0 when closed or unknown.
    std::uint64_t LastWriteTime() const noexcept;

    // Bytes read (0 at the end); -1 when closed, for a null buffer, a negative
    // count or an error.
    int Read(void *buffer, int count);
    // Bytes written; -1 as for Read.
    int Write(const void *buffer, int count);
    // The new position; -1 when closed or when the move fails (the position stays).
    int Seek(int offset, Origin origin);

private:
    // Takes over a descriptor (closed when it is not a regular file of 32-bit size).
    bool Adopt(int descriptor);

    io::UniqueFd m_fd;
    int m_size = 0;
    int m_position = 0;
};

} // namespace platform::fs
