/*
 * Builds the exception's texts: a result code is first rendered as hexadecimal, then takes the
 * same path as a sentence.
 */
#include "services/database/Exception.h"

#include "platform/text/Utf.h"

#include <cstdio>

namespace Trelin {

namespace {

Bstrlib::BString FormatCode(std::int32_t code)
{
    char text[16];
    // Unsigned, so -1 gives 0xffffffff: ten characters and the terminator, within the 16.
    std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(code));
    return Bstrlib::BString::__ASCIIToBString(text);
}

} // namespace

Exception::Exception(std::int32_t resultCode, const char *where, int line)
    : Exception(FormatCode(resultCode), where, line)
{
}

Exception::Exception(const Bstrlib::BString &message, const char *where, int line)
    : m_message(message), m_where(Bstrlib::BString::__ASCIIToBString(where ? where : "")), m_line(line)
{
    // Kept as a member because what() returns a pointer into it.
    m_text = platform::text::ToUtf8(m_message.view());
}

Exception::~Exception() = default;

} // namespace Trelin
