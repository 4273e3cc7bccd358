#include "platform/text/Utf.h"

#include <cstdint>

namespace platform::text {

// Every conversion here sizes its output for the most the input can give, writes
// through a pointer and cuts the rest: growing the string a unit at a time puts a
// call on every character wherever the compiler leaves push_back out of line.

void AppendUtf8(std::string &out, std::u16string_view text)
{
    const size_t start = out.size();
    const size_t n = text.size();
    // A unit gives at most three bytes; a surrogate pair, two units, gives four.
    out.resize(start + 3 * n);
    char *const begin = out.data() + start;
    char *w = begin;
    const char16_t *const s = text.data();
    for (size_t i = 0; i < n; ++i) {
        uint32_t c = s[i];
        if (c < 0x80) {
            *w++ = char(c);
            continue;
        }
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(s[i + 1]) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x800) {
            *w++ = char(0xC0 | (c >> 6));
            *w++ = char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *w++ = char(0xE0 | (c >> 12));
            *w++ = char(0x80 | ((c >> 6) & 0x3F));
            *w++ = char(0x80 | (c & 0x3F));
        } else {
            *w++ = char(0xF0 | (c >> 18));
            *w++ = char(0x80 | ((c >> 12) & 0x3F));
            *w++ = char(0x80 | ((c >> 6) & 0x3F));
            *w++ = char(0x80 | (c & 0x3F));
        }
    }
    out.resize(start + size_t(w - begin));
}

void AppendUtf16(std::u16string &out, std::string_view text)
{
    const size_t start = out.size();
    const size_t n = text.size();
    // A byte gives at most one unit; a four-byte sequence gives two.
    out.resize(start + n);
    char16_t *const begin = out.data() + start;
    char16_t *w = begin;
    const auto *s = reinterpret_cast<const unsigned char *>(text.data());
    size_t i = 0;
    while (i < n) {
        const uint32_t b = s[i];
        if (b < 0x80) {
            *w++ = char16_t(b);
            ++i;
            continue;
        }
        int extra;
        uint32_t c, min;
        if ((b & 0xE0) == 0xC0) {
            extra = 1;
            c = b & 0x1F;
            min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2;
            c = b & 0x0F;
            min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3;
            c = b & 0x07;
            min = 0x10000;
        } else {
            *w++ = u'\xFFFD';
            ++i;
            continue;
        }
        size_t j = 1;
        for (; j <= size_t(extra) && i + j < n; ++j) {
            const uint32_t t = s[i + j];
            if ((t & 0xC0) != 0x80)
                break;
            c = (c << 6) | (t & 0x3F);
        }
        // An incomplete sequence is replaced once, together with the continuation bytes it had.
        if (j <= size_t(extra) || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            *w++ = u'\xFFFD';
            i += j;
            continue;
        }
        i += size_t(extra) + 1;
        if (c >= 0x10000) {
            c -= 0x10000;
            *w++ = char16_t(0xD800 + (c >> 10));
            *w++ = char16_t(0xDC00 + (c & 0x3FF));
        } else {
            *w++ = char16_t(c);
        }
    }
    out.resize(start + size_t(w - begin));
}

std::string ToUtf8(std::u16string_view text)
{
    std::string out;
    AppendUtf8(out, text);
    return out;
}

std::u16string FromUtf8(std::string_view text)
{
    std::u16string out;
    AppendUtf16(out, text);
    return out;
}

std::wstring ToWide(std::u16string_view text)
{
    std::wstring wide(text.size(), L'\0');
    wchar_t *w = wide.data();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t unit = text[i];
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            *w++ = wchar_t(0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else {
            *w++ = wchar_t(unit);
        }
    }
    wide.resize(std::size_t(w - wide.data()));
    return wide;
}

std::u16string FromWide(std::wstring_view text)
{
    // A wide character gives at most two units.
    std::u16string out(2 * text.size(), u'\0');
    char16_t *w = out.data();
    for (wchar_t c : text) {
        const auto code = static_cast<std::uint32_t>(c);
        if (code > 0x10FFFF) {
            *w++ = u'\uFFFD';
        } else if (code >= 0x10000) {
            *w++ = char16_t(0xD800 + ((code - 0x10000) >> 10));
            *w++ = char16_t(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            *w++ = char16_t(code);
        }
    }
    out.resize(std::size_t(w - out.data()));
    return out;
}

} // namespace platform::text
