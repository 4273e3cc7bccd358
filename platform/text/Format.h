#pragma once
// printf-style formatting of UTF-16 text with the platform's wide rules:
//  - %s and %ls (and %ws) take a UTF-16 string, %hs and %S an 8-bit one (UTF-8);
//    %c and %lc a UTF-16 unit, %hc and %C an 8-bit character;
//  - long is 32-bit: %ld, %lu, %lx read 32 bits; %lld, %I64d (and z, j, t, I) 64 bits;
//  - flags - + space # 0, width and precision (also as *), conversions
//    d i u x X o c s f F e E g G a A p %; a null string prints "(null)".
// %n writes nothing (its pointer is consumed).
#include <cstdarg>
#include <cstddef>
#include <string>

namespace platform::text {

// Writes at most count units including the terminator (always terminated when count
// is not 0) and returns the length of the whole result, as C99's vsnprintf does;
// -1 for a null format.
int FormatV(char16_t *buffer, size_t count, const char16_t *format, va_list args);
int Format(char16_t *buffer, size_t count, const char16_t *format, ...);

// Appends the whole result to out.
void AppendFormatV(std::u16string &out, const char16_t *format, va_list args);
std::u16string FormatString(const char16_t *format, ...);

} // namespace platform::text
