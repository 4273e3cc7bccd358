/*
 * Turns 8-bit text into UTF-16 along two separate paths. The code-page path sends pages 0 and
 * 65001 through AppendUtf16 and maps other numbers to an iconv name, then converts chunk by chunk;
 * the call that measures or writes runs on top of the one that appends. The strict path decodes
 * UTF-8 by hand and gives up at the first malformed sequence. The only state kept between calls is
 * a scratch string per thread.
 */
#include "platform/text/CodePage.h"

#include "platform/text/Utf.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iconv.h>

namespace platform::text {
namespace {

// iconv's name for a Windows code-page number, or null when it has none here.
const char *IconvName(unsigned codePage, char (&scratch)[16])
{
    switch (codePage) {
    case 1200: return "UTF-16LE";
    case 1201: return "UTF-16BE";
    case 12000: return "UTF-32LE";
    case 12001: return "UTF-32BE";
    case 65000: return "UTF-7";
    case 20127: return "ASCII";
    case 20866: return "KOI8-R";
    case 21866: return "KOI8-U";
    case 20932: return "EUC-JP";
    case 51932: return "EUC-JP";
    case 51949: return "EUC-KR";
    case 50220: return "ISO-2022-JP";
    case 54936: return "GB18030";
    case 10000: return "MACINTOSH";
    default: break;
    }
    // 28591 gives ISO-8859-1 and 28605 gives ISO-8859-15. 28600 to 28602 fall through to the
    // second switch and end as unknown. The name returned points into the caller's scratch, so it
    // is valid only as long as that array.
    if (codePage >= 28591 && codePage <= 28605 && codePage != 28600 && codePage != 28601 && codePage != 28602) {
        std::snprintf(scratch, sizeof scratch, "ISO-8859-%u", codePage - 28590);
        return scratch;
    }
    switch (codePage) {
    case 437: case 737: case 775: case 850: case 852: case 855: case 857: case 860:
    case 861: case 862: case 863: case 864: case 865: case 866: case 869: case 874:
    case 932: case 936: case 949: case 950:
    case 1250: case 1251: case 1252: case 1253: case 1254: case 1255: case 1256:
    case 1257: case 1258:
        std::snprintf(scratch, sizeof scratch, "CP%u", codePage);
        return scratch;
    default:
        return nullptr;
    }
}

// Returns false only when iconv has no such converter. Once it is open, bad input leaves
// replacement characters in out and the result is still true.
bool DecodeIconv(std::u16string &out, const char *name, std::string_view bytes)
{
    iconv_t cd = iconv_open("UTF-16LE", name);
    if (cd == iconv_t(-1))
        return false;
    char *in = const_cast<char *>(bytes.data());
    size_t inLeft = bytes.size();
    // Most code pages give at most one unit per byte: one allocation for a long text.
    out.reserve(out.size() + bytes.size());
    // A full chunk ends the round with E2BIG, which is no failure: iconv has already advanced in
    // and inLeft, so the next round goes on from there with an empty chunk.
    char16_t chunk[512];
    while (inLeft) {
        char *dst = reinterpret_cast<char *>(chunk);
        size_t dstLeft = sizeof chunk;
        const size_t r = iconv(cd, &in, &inLeft, &dst, &dstLeft);
        // errno is read at once, before the resize below can change it.
        const int error = r == size_t(-1) ? errno : 0;
        const size_t units = (sizeof chunk - dstLeft) / sizeof(char16_t);
        const size_t at = out.size();
        out.resize(at + units);
        for (size_t i = 0; i < units; ++i) {
            // iconv writes little-endian units; this machine is little-endian too, but
            // assemble them explicitly so the code does not depend on it.
            const auto *b = reinterpret_cast<const unsigned char *>(chunk + i);
            out[at + i] = char16_t(b[0] | (b[1] << 8));
        }
        // The bad byte must be skipped by hand, as iconv stays in front of it and the loop would
        // never end. Each skipped byte gives one U+FFFD.
        if (error == EILSEQ) {
            out.push_back(u'\xFFFD');
            ++in;
            --inLeft;
        } else if (error == EINVAL) {
            // The input ends inside a multibyte sequence, so the whole remainder becomes a single
            // U+FFFD.
            out.push_back(u'\xFFFD');
            break;
        } else if (error && error != E2BIG) {
            break;
        }
    }
    iconv_close(cd);
    return true;
}

// One code point of strict UTF-8 at s (left bytes available); 0 means invalid.
size_t DecodeStrict(const unsigned char *s, size_t left, uint32_t &c)
{
    const uint32_t b = s[0];
    if (b < 0x80) {
        c = b;
        return 1;
    }
    size_t extra;
    uint32_t min;
    if ((b & 0xE0) == 0xC0) { extra = 1; c = b & 0x1F; min = 0x80; }
    else if ((b & 0xF0) == 0xE0) { extra = 2; c = b & 0x0F; min = 0x800; }
    else if ((b & 0xF8) == 0xF0) { extra = 3; c = b & 0x07; min = 0x10000; }
    else return 0;
    // left counts the lead byte too: E2 82 with left 2 needs two more bytes but has one, so it is
    // refused before s[2] is read.
    if (extra >= left)
        return 0;
    for (size_t j = 1; j <= extra; ++j) {
        if ((s[j] & 0xC0) != 0x80)
            return 0; // also stops at the terminating NUL
        c = (c << 6) | (s[j] & 0x3F);
    }
    // min refuses overlong forms: C0 80 would decode to 0, below 0x80. Encoded surrogates such as
    // ED A0 80 (0xD800) are refused as well.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return extra + 1;
}

} // namespace

bool IsCodePageSupported(unsigned codePage)
{
    char scratch[16];
    if (codePage == CodePageAnsi || codePage == CodePageUtf8)
        return true;
    const char *name = IconvName(codePage, scratch);
    if (!name)
        return false;
    // A name in the table does not mean that this iconv has the converter, so one is opened as a
    // test.
    iconv_t cd = iconv_open("UTF-16LE", name);
    if (cd == iconv_t(-1))
        return false;
    iconv_close(cd);
    return true;
}

bool AppendCodePage(std::u16string &out, unsigned codePage, std::string_view bytes)
{
    if (codePage == CodePageAnsi || codePage == CodePageUtf8) {
        AppendUtf16(out, bytes);
        return true;
    }
    char scratch[16];
    const char *name = IconvName(codePage, scratch);
    if (!name)
        return false;
    // Nothing is appended when the conversion cannot start.
    return DecodeIconv(out, name, bytes);
}

int MultiByteToWide(unsigned codePage, std::string_view bytes, char16_t *out, int outCount)
{
    // Measuring and then writing decodes the text twice, but the second call reuses this storage.
    thread_local std::u16string scratch;
    scratch.clear();
    if (!AppendCodePage(scratch, codePage, bytes) || scratch.size() > size_t(INT_MAX))
        return 0;
    const int units = int(scratch.size());
    if (!out || outCount <= 0)
        return units;
    if (units > outCount)
        return 0;
    std::memcpy(out, scratch.data(), scratch.size() * sizeof(char16_t));
    return units;
}

ptrdiff_t DecodeMultiByte(char16_t *out, const char *text, size_t bytes, size_t max)
{
    const auto *s = reinterpret_cast<const unsigned char *>(text);
    const auto *end = s + bytes;
    size_t written = 0;
    while (s < end && *s) {
        uint32_t c;
        const size_t n = DecodeStrict(s, size_t(end - s), c);
        if (n == 0)
            return -1;
        const size_t units = c >= 0x10000 ? 2 : 1;
        if (out) {
            // Stops before a pair that does not fit: with max 3, two letters and U+1F600 give 2.
            // Text after this point is not checked for validity.
            if (written + units > max)
                break;
            if (units == 2) {
                // U+1F600 less 0x10000 is 0xF600, which splits into D83D and DE00.
                out[written] = char16_t(0xD800 + ((c - 0x10000) >> 10));
                out[written + 1] = char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
            } else {
                out[written] = char16_t(c);
            }
        }
        written += units;
        s += n;
    }
    return ptrdiff_t(written);
}

} // namespace platform::text
