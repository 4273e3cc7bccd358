#pragma once
// "%s - %s" of a category and a text, as the log listeners write it: each text
// ends at its first NUL, as a C string would.
#include <string>
#include <string_view>

#include "foundation/BString.h"

namespace Trelin::Log {

inline std::u16string_view CString(const Bstrlib::BString &text)
{
    std::u16string_view view = text.view();
    return view.substr(0, view.find(u'\0'));
}

// Appends category, " - ", text and the ending to `line`.
inline void FormatLogLine(std::u16string &line, const Bstrlib::BString &category, const Bstrlib::BString &text,
                          std::u16string_view ending)
{
    const std::u16string_view c = CString(category);
    const std::u16string_view t = CString(text);
    line.reserve(line.size() + c.size() + 3 + t.size() + ending.size());
    line.append(c).append(u" - ").append(t).append(ending);
}

} // namespace Trelin::Log
