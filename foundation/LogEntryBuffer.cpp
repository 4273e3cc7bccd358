#include "foundation/LogEntryBuffer.h"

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
        m_units.resize(std::min(m_units.size() * 2, kMaximumCapacity));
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
    std::u16string text;
    text.reserve(length);
    for (const wchar_t *p = pbase(); p != pptr(); ++p) {
        const auto value = static_cast<char32_t>(*p);
        if (value > 0xFFFF && value <= 0x10FFFF) {
            text.push_back(static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10)));
            text.push_back(static_cast<char16_t>(0xDC00 + ((value - 0x10000) & 0x3FF)));
        } else {
            text.push_back(static_cast<char16_t>(value));
        }
    }
    return Bstrlib::BString(std::u16string_view(text));
}

} // namespace Trelin::Log
