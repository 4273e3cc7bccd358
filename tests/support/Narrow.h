#pragma once
// UTF-16 text as a test compares and prints it. Narrow: ASCII as it is, every
// other unit as '?', so that a failure message never carries broken bytes. Utf8:
// the whole text, to compare with UTF-8 literals that hold more than ASCII.
#include "foundation/BString.h"
#include "platform/text/Utf.h"

#include <string>
#include <string_view>

namespace testsupport {

inline std::string Narrow(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char16_t unit : text)
        out.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
    return out;
}

inline std::string Narrow(const std::u16string &text) { return Narrow(std::u16string_view(text)); }
inline std::string Narrow(const char16_t *text) { return Narrow(std::u16string_view(text)); }
inline std::string Narrow(const Bstrlib::BString &text) { return Narrow(text.view()); }

inline std::string Utf8(std::u16string_view text) { return platform::text::ToUtf8(text); }
inline std::string Utf8(const Bstrlib::BString &text) { return Utf8(text.view()); }

} // namespace testsupport
