#pragma once
// The wide C string functions of the platform over UTF-16 (char16_t) units.
#include <cstddef>

namespace platform::text {

size_t Length(const char16_t *text) noexcept;
// Length, but looks at no more than max units.
size_t LengthMax(const char16_t *text, size_t max) noexcept;
// Copies the text with its terminator; returns dst.
char16_t *Copy(char16_t *dst, const char16_t *src) noexcept;
// Copies at most count units and pads with NUL up to count, as wcsncpy does.
char16_t *CopyN(char16_t *dst, const char16_t *src, size_t count) noexcept;
// Copies into a buffer of count units, cutting the text so that it is always terminated
// (nothing is written when count is 0); returns the number of units copied.
size_t CopyTruncate(char16_t *dst, size_t count, const char16_t *src) noexcept;
// Unsigned unit order: negative, 0 or positive.
int Compare(const char16_t *a, const char16_t *b) noexcept;
int CompareN(const char16_t *a, const char16_t *b, size_t count) noexcept;
// The same after lower-casing both units (Unicode, per unit).
int CompareNoCase(const char16_t *a, const char16_t *b) noexcept;
int CompareNoCaseN(const char16_t *a, const char16_t *b, size_t count) noexcept;

} // namespace platform::text
