/*
 * Works unit by unit on UTF-16 text in the caller's buffers and allocates nothing; a surrogate
 * pair counts as two units. Pointers must not be null, and without a count the text must end in
 * NUL.
 */
#include "platform/text/WideString.h"

#include "platform/text/CaseMapping.h"

namespace platform::text {

size_t Length(const char16_t *text) noexcept
{
    const char16_t *p = text;
    while (*p)
        ++p;
    return size_t(p - text);
}

size_t LengthMax(const char16_t *text, size_t max) noexcept
{
    size_t n = 0;
    while (n < max && text[n])
        ++n;
    return n;
}

char16_t *Copy(char16_t *dst, const char16_t *src) noexcept
{
    char16_t *d = dst;
    // The test follows the assignment, so the terminator is copied too: dst needs Length(src) + 1
    // units.
    while ((*d++ = *src++) != 0) {
    }
    return dst;
}

char16_t *CopyN(char16_t *dst, const char16_t *src, size_t count) noexcept
{
    size_t i = 0;
    for (; i < count && src[i]; ++i)
        dst[i] = src[i];
    // A source that fills count leaves no terminator: "abcd" with count 3 gives just "abc".
    for (; i < count; ++i)
        dst[i] = 0;
    return dst;
}

size_t CopyTruncate(char16_t *dst, size_t count, const char16_t *src) noexcept
{
    if (count == 0)
        return 0;
    size_t i = 0;
    // Stops one unit early to keep room for the terminator: "abcd" with count 3 becomes "ab" and
    // returns 2.
    for (; i + 1 < count && src[i]; ++i)
        dst[i] = src[i];
    dst[i] = 0;
    return i;
}

int Compare(const char16_t *a, const char16_t *b) noexcept
{
    for (;; ++a, ++b) {
        // NUL is the lowest unit, so a text that begins the other sorts before it.
        if (*a != *b)
            return *a < *b ? -1 : 1;
        if (!*a)
            return 0;
    }
}

int CompareN(const char16_t *a, const char16_t *b, size_t count) noexcept
{
    for (size_t i = 0; i < count; ++i) {
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
        if (!a[i])
            return 0;
    }
    return 0;
}

int CompareNoCase(const char16_t *a, const char16_t *b) noexcept
{
    for (;; ++a, ++b) {
        const int l = ToLower(*a), r = ToLower(*b);
        // The distance between the lowered units, not just -1 or 1: "a" against "C" gives 97 - 99
        // = -2.
        if (l != r)
            return l - r;
        if (!l)
            return 0;
    }
}

int CompareNoCaseN(const char16_t *a, const char16_t *b, size_t count) noexcept
{
    for (size_t i = 0; i < count; ++i) {
        const int l = ToLower(a[i]), r = ToLower(b[i]);
        if (l != r)
            return l - r;
        if (!l)
            return 0;
    }
    return 0;
}

} // namespace platform::text
