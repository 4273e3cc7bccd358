#pragma once
// Decoding of 8-bit texts into UTF-16.
//  - MultiByteToWide: the platform's code-page conversion. Code page 65001 is UTF-8;
//    code page 0 (the "ANSI" page) is also UTF-8, the narrow encoding of this system;
//    other Windows code-page numbers (1252, 932, 936, 949, 950, 1250-1258, 874,
//    28591-28605, 20127, 1200/1201 ...) go through iconv. Invalid bytes become U+FFFD.
//  - DecodeMultiByte: the C runtime's multibyte conversion (mbstowcs), strict UTF-8:
//    a text it cannot convert is rejected as a whole.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform::text {

constexpr unsigned CodePageAnsi = 0;
constexpr unsigned CodePageUtf8 = 65001;

// Whether the code page is known to this system.
bool IsCodePageSupported(unsigned codePage);

// With out null (or outCount 0) measures: returns the number of units the text
// decodes to. Otherwise writes and returns the number of units written; 0 for an
// unknown code page or when outCount is too small (nothing is then promised about out).
int MultiByteToWide(unsigned codePage, std::string_view bytes, char16_t *out, int outCount);
// Appends the decoded text; false (out untouched) for an unknown code page.
bool AppendCodePage(std::u16string &out, unsigned codePage, std::string_view bytes);

// Converts the text up to its NUL or its first bytes bytes, whichever comes first
// (the conversion never reads beyond either). With out null the text is measured and
// max is ignored; otherwise at most max units are written (a surrogate pair is never
// split) and no terminator is added. Returns the units counted or written, or -1 when
// the text is not valid UTF-8 (a sequence cut by the byte limit included).
ptrdiff_t DecodeMultiByte(char16_t *out, const char *text, size_t bytes, size_t max);

} // namespace platform::text
