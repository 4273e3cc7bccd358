/*
 * An output stream that gathers writes in a memory block and passes them to a file that must be
 * committed to be kept. The order is Open, writes, optionally Close, then Commit; Discard, also
 * called by the destructor, gives the file up. A write error is remembered in m_failed, so later
 * writes and Commit fail too, until a new Open or a rewind to the start clears it.
 */
#include "services/http/FileStream.h"

namespace Trelin::Services::HTTP {

FileStream::FileStream() : std::ostream(nullptr)
{
    // The base class is built before m_buffer, so the buffer is attached only here; rdbuf also
    // clears the bad state that the null buffer left.
    rdbuf(&m_buffer);
}

FileStream::~FileStream()
{
    m_buffer.Discard();
}

bool FileStream::Open(const Bstrlib::BString &path)
{
    if (m_buffer.IsOpen() || path.length() == 0)
        return false;
    if (!m_buffer.Open(path))
        return false;
    m_path = path;
    clear();
    return true;
}

bool FileStream::Close()
{
    const bool ok = m_buffer.Close();
    if (!ok)
        setstate(std::ios_base::badbit);
    return ok;
}

bool FileStream::Commit()
{
    const bool ok = m_buffer.Commit();
    if (!ok)
        setstate(std::ios_base::badbit);
    return ok;
}

void FileStream::Discard()
{
    m_buffer.Discard();
}

bool FileStream::Buffer::Open(const Bstrlib::BString &path)
{
    if (!m_file.Create(path.view()))
        return false;
    m_bytes.assign(kBufferSize, 0);
    setp(m_bytes.data(), m_bytes.data() + m_bytes.size());
    m_failed = false;
    return true;
}

bool FileStream::Buffer::WriteBlock(const char *bytes, std::size_t count)
{
    if (!m_file.IsOpen())
        return false;
    if (!m_file.Write(bytes, count))
        m_failed = true;
    return !m_failed;
}

FileStream::Buffer::int_type FileStream::Buffer::overflow(int_type c)
{
    // After Close the buffer is gone: writes fail.
    if (!m_file.IsOpen() || m_failed || m_bytes.empty())
        return traits_type::eof();
    if (!WriteBlock(pbase(), static_cast<std::size_t>(pptr() - pbase())))
        return traits_type::eof();
    setp(m_bytes.data(), m_bytes.data() + m_bytes.size());
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    // not_eof makes a call with eof, which only empties the block, count as success.
    return traits_type::not_eof(c);
}

std::streamsize FileStream::Buffer::xsputn(const char *bytes, std::streamsize count)
{
    if (count <= 0)
        return 0;
    const auto room = static_cast<std::streamsize>(epptr() - pptr());
    // Were the block 100 bytes with 30 free, a write of 20 would be copied, one of 50 would go
    // through the base class, and one of 100 would be written directly after the 70 gathered
    // bytes.
    if (count < static_cast<std::streamsize>(m_bytes.size()) || m_bytes.empty() || !m_file.IsOpen() || m_failed) {
        // Gathered as the base class does, block by block through overflow.
        if (count <= room) {
            traits_type::copy(pptr(), bytes, static_cast<std::size_t>(count));
            pbump(static_cast<int>(count));
            return count;
        }
        return std::streambuf::xsputn(bytes, count);
    }
    // What was gathered goes first, then the block itself.
    if (pptr() > pbase() && !WriteBlock(pbase(), static_cast<std::size_t>(pptr() - pbase())))
        return 0;
    setp(m_bytes.data(), m_bytes.data() + m_bytes.size());
    return WriteBlock(bytes, static_cast<std::size_t>(count)) ? count : 0;
}

bool FileStream::Buffer::Close()
{
    if (!m_file.IsOpen())
        return !m_failed;
    // The file itself stays open for Commit or Discard. With the put area gone, a later write ends
    // in overflow, which refuses it because m_bytes is empty.
    WriteBlock(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    setp(nullptr, nullptr);
    m_bytes.clear();
    m_bytes.shrink_to_fit();
    return !m_failed;
}

bool FileStream::Buffer::Commit()
{
    if (!m_file.IsOpen())
        return false;
    // A file whose last bytes could not be written is given up, not committed short.
    if (!Close()) {
        m_file.Discard();
        return false;
    }
    return m_file.Commit();
}

void FileStream::Buffer::Discard()
{
    setp(nullptr, nullptr);
    m_bytes.clear();
    m_file.Discard();
}

FileStream::Buffer::pos_type FileStream::Buffer::seekoff(off_type offset, std::ios_base::seekdir direction,
                                                         std::ios_base::openmode which)
{
    // Rewinding to the start is the one seek supported, so tellp yields -1. After a failed write
    // the caller must clear() the stream first, since seekp does nothing while fail() is set.
    // After Close the rewind is refused.
    if (!(which & std::ios_base::out) || !m_file.IsOpen() || m_bytes.empty() || offset != 0 ||
        direction != std::ios_base::beg)
        return pos_type(off_type(-1));
    // Another attempt starts over: nothing of the last one stays.
    setp(m_bytes.data(), m_bytes.data() + m_bytes.size());
    if (!m_file.Truncate()) {
        m_failed = true;
        return pos_type(off_type(-1));
    }
    m_failed = false;
    return pos_type(0);
}

FileStream::Buffer::pos_type FileStream::Buffer::seekpos(pos_type position, std::ios_base::openmode which)
{
    return seekoff(off_type(position), std::ios_base::beg, which);
}

} // namespace Trelin::Services::HTTP
