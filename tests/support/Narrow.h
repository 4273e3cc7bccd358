#pragma once
// UTF-16 text as a test compares and prints it: ASCII as it is, every other unit
// as '?', so that a failure message never carries broken bytes.
#include "foundation/BString.h"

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

} // namespace testsupport
