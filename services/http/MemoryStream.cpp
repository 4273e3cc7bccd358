/*
 * Collects written bytes in one array that the stream buffer's put area spans in full, so the
 * write pointer alone tells the size. Single characters and blocks both write through that area
 * and enlarge it when it is full; a rewind resets the pointer and keeps the array.
 */
#include "services/http/MemoryStream.h"

#include <algorithm>
#include <cstring>

namespace Trelin::Services::HTTP {

// The base is built before m_buffer, so it starts without a buffer; rdbuf attaches it and clears
// the error state the null one set.
MemoryStream::MemoryStream() : std::ostream(nullptr)
{
    rdbuf(&m_buffer);
}

MemoryStream::Buffer::Buffer() : m_bytes(std::make_unique_for_overwrite<char[]>(32))
{
    setp(m_bytes.get(), m_bytes.get() + m_capacity);
}

bool MemoryStream::Buffer::Grow()
{
    if (m_capacity >= kLimit)
        return false;
    const std::size_t used = Size();
    // Sizes double from 32 to 4,194,304; the next step is cut to 5,000,000.
    const std::size_t capacity = std::min(m_capacity * 2, kLimit);
    auto bytes = std::make_unique_for_overwrite<char[]>(capacity); // a failed allocation throws std::bad_alloc
    std::memcpy(bytes.get(), m_bytes.get(), used);
    m_bytes = std::move(bytes);
    m_capacity = capacity;
    setp(m_bytes.get(), m_bytes.get() + m_capacity);
    // setp put the write pointer back at the start; kLimit keeps this count within pbump's int.
    pbump(static_cast<int>(used));
    return true;
}

MemoryStream::Buffer::int_type MemoryStream::Buffer::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    if (pptr() == epptr() && !Grow())
        return traits_type::eof();
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

std::streamsize MemoryStream::Buffer::xsputn(const char *data, std::streamsize count)
{
    std::streamsize written = 0;
    while (written < count) {
        if (pptr() == epptr() && !Grow())
            break;
        const std::streamsize room = epptr() - pptr();
        const std::streamsize chunk = std::min(room, count - written);
        std::memcpy(pptr(), data + written, static_cast<std::size_t>(chunk));
        pbump(static_cast<int>(chunk));
        written += chunk;
    }
    // A short count makes ostream::write set badbit.
    return written;
}

MemoryStream::Buffer::pos_type MemoryStream::Buffer::seekoff(off_type offset, std::ios_base::seekdir direction,
                                                             std::ios_base::openmode which)
{
    if (!(which & std::ios_base::out))
        return pos_type(off_type(-1));
    // This is what tellp asks.
    if (direction == std::ios_base::cur && offset == 0)
        return pos_type(static_cast<off_type>(Size()));
    if (direction == std::ios_base::beg && offset <= 0) {
        setp(m_bytes.get(), m_bytes.get() + m_capacity);
        return pos_type(0);
    }
    return pos_type(off_type(-1));
}

MemoryStream::Buffer::pos_type MemoryStream::Buffer::seekpos(pos_type position, std::ios_base::openmode which)
{
    return seekoff(off_type(position), std::ios_base::beg, which);
}

} // namespace Trelin::Services::HTTP
