/*
 * Backs an entry's wide stream with a vector used whole as the put area. Characters are stored
 * directly until it is full, overflow then enlarges it, and Text converts the part written so far.
 */
#include "foundation/LogEntryBuffer.h"

#include "platform/text/Utf.h"

#include <algorithm>
#include <string>

namespace Trelin::Log {

LogEntryBuffer::LogEntryBuffer() : m_units(kInitialCapacity)
{
    setp(m_units.data(), m_units.data() + m_units.size());
}

LogEntryBuffer::int_type LogEntryBuffer::overflow(int_type unit)
{
    if (traits_type::eq_int_type(unit, traits_type::eof()))
        return traits_type::not_eof(unit);
    const std::size_t used = Length();
    if (used == m_units.size()) {
        if (m_units.size() >= kMaximumCapacity)
            return traits_type::eof();
        // Doubling from 32 reaches 4194304; the next step is cut to 5000000.
        m_units.resize(std::min(m_units.size() * 2, kMaximumCapacity));
        // Resizing can move the storage and setp rewinds the write position, so pbump must restore
        // the used count.
        setp(m_units.data(), m_units.data() + m_units.size());
        pbump(static_cast<int>(used));
    }
    *pptr() = traits_type::to_char_type(unit);
    pbump(1);
    return unit;
}

Bstrlib::BString LogEntryBuffer::Text() const
{
    const std::size_t length = Length();
    if (length == 0)
        return Bstrlib::BString();
    const std::u16string text = platform::text::FromWide(std::wstring_view(pbase(), length));
    return Bstrlib::BString(std::u16string_view(text));
}

} // namespace Trelin::Log
