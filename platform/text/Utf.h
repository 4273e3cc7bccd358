#pragma once
// UTF-8 <-> UTF-16 conversion for the edges that need 8-bit text: file names for
// the OS, Lua, SQLite, logs on a terminal. Invalid input never fails: a malformed
// UTF-8 sequence or an unpaired surrogate becomes U+FFFD.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform::text {

std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

// Appending forms that reuse the caller's buffer (hot paths: the script boundary).
void AppendUtf8(std::string &out, std::u16string_view text);
void AppendUtf16(std::u16string &out, std::string_view text);

// UTF-16 <-> the C library's wide text (UTF-32), for the calls that take wchar_t
// (option parsing, wide streams). A surrogate pair joins into one wide character
// and splits back; an unpaired surrogate passes through as itself; a wide value
// beyond U+10FFFF becomes U+FFFD.
std::wstring ToWide(std::u16string_view text);
std::u16string FromWide(std::wstring_view text);

} // namespace platform::text
