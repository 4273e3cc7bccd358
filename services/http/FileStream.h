#pragma once
// An output stream into a file that replaces its target only when the body is
// whole: small writes gather in a 16,384-byte buffer and go to a file of their own
// in the target's folder (platform::fs::UnnamedReplacementFile, without a name
// until Commit) a block at a time (no flush per block); a write of a buffer's size
// or more goes to the file as it is, after what was gathered, without a copy.
// Commit writes the rest, syncs once and puts the file in the target's place.
// Rewinding to the start (as the HTTP client does before another attempt) empties
// the file. A stream discarded or destroyed without Commit leaves the target as
// it was and nothing beside it.
#include <cstddef>
#include <ostream>
#include <streambuf>
#include <vector>

#include "foundation/BString.h"
#include "platform/fs/UnnamedReplacementFile.h"

namespace Trelin::Services::HTTP {

class FileStream : public std::ostream {
public:
    static constexpr std::size_t kBufferSize = 16384;

    FileStream();
    ~FileStream() override;
    FileStream(const FileStream &) = delete;
    FileStream &operator=(const FileStream &) = delete;

    // Only when nothing is open and the path (a device path) is not empty; false
    // when the file cannot be made.
    bool Open(const Bstrlib::BString &path);
    bool IsOpen() const noexcept { return m_buffer.IsOpen(); }
    // The buffered bytes are written; true when every byte reached the file.
    bool Close();
    // Close, then the file takes the target's place; false leaves the target
    // untouched (and the stream failed).
    bool Commit();
    // Closes and drops the file; Open may make another.
    void Discard();
    const Bstrlib::BString &GetPath() const noexcept { return m_path; }

private:
    class Buffer : public std::streambuf {
    public:
        bool Open(const Bstrlib::BString &path);
        bool IsOpen() const noexcept { return m_file.IsOpen(); }
        bool Close();
        bool Commit();
        void Discard();

    protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char *bytes, std::streamsize count) override;
        int sync() override { return 0; } // blocks are written when full, the rest at Close
        pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode which) override;
        pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

    private:
        bool WriteBlock(const char *bytes, std::size_t count);

        std::vector<char> m_bytes;
        platform::fs::UnnamedReplacementFile m_file;
        bool m_failed = false;
    };

    Bstrlib::BString m_path;
    Buffer m_buffer;
};

} // namespace Trelin::Services::HTTP
