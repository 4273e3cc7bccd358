// Formatting, number parsing, decoding of 8-bit texts and joining lists.
#include "foundation/BString.h"
#include "foundation/BStringDetail.h"
#include "foundation/BStringList.h"
#include "platform/text/CodePage.h"
#include "platform/text/Format.h"
#include "platform/text/Scan.h"
#include "platform/text/Utf.h"

#include <cstdarg>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

namespace Bstrlib {

using namespace detail;

// The result is built in a scratch buffer and assigned last, so an argument may point into this
// string's own text and is still intact while it is read.
void BString::format(const char16_t *format, ...)
{
    // A null format leaves the text "<NULL>" in the string before the exception goes out, so a
    // caller that catches it no longer finds the old contents.
    if (!format) {
        *this = u"<NULL>";
        Throw("BString::BString::format (NULL, ...) is erroneous.");
    }
    // One growing scratch buffer per thread: formatting allocates only the result.
    thread_local std::u16string scratch;
    try {
        scratch.clear();
        va_list args;
        va_start(args, format);
        platform::text::AppendFormatV(scratch, format, args);
        va_end(args);
        // One unit below INT32_MAX, which leaves room for the terminator in a 32-bit capacity.
        if (scratch.size() > size_t(2147483646))
            Throw("BString::BString::format out of memory.");
        assignUnits(scratch.data(), int32_t(scratch.size()));
    } catch (const std::bad_alloc &) {
        Throw("BString::BString::format out of memory.");
    }
    // A buffer that grew past 4096 units is given back, so that one huge result does not occupy
    // memory for the rest of the thread's life.
    if (scratch.capacity() > 4096)
        std::u16string().swap(scratch);
}

// Scans a 32-bit value even where long is wider. The result is empty when the scan finds no
// number.
lodrin::optional<long> BString::toLong() const
{
    if (const auto v = platform::text::ScanInt32(view()))
        return lodrin::optional<long>(long(*v));
    return {};
}

lodrin::optional<int> BString::toInt() const
{
    if (const auto v = platform::text::ScanInt32(view()))
        return lodrin::optional<int>(int(*v));
    return {};
}

// On failure out keeps its former value, so a caller may preset a default.
bool BString::toInt(int &out) const
{
    const auto v = platform::text::ScanInt32(view());
    if (!v)
        return false;
    out = *v;
    return true;
}

lodrin::optional<unsigned int> BString::toUInt() const
{
    if (const auto v = platform::text::ScanUInt32(view()))
        return lodrin::optional<unsigned int>(unsigned(*v));
    return {};
}

BString BString::__UTF8ToBString(const char *bytes)
{
    if (!bytes)
        throw std::runtime_error("BString::__UTF8ToBString -- null pointer passed.");
    // The length is clamped before the cast because count is an int, and a negative one would mean
    // "measure again".
    return __UTF8ToBString(bytes, int(std::min<size_t>(std::strlen(bytes), size_t(INT32_MAX))));
}

BString BString::__UTF8ToBString(const char *bytes, int count)
{
    if (!bytes)
        throw std::runtime_error("BString::__UTF8ToBString -- null pointer passed.");
    // A count of 0 gives a null string without a header, while input that decodes to no units gets
    // an empty string with a header further down; isNull() tells the two apart.
    if (count == 0)
        return BString();
    // A negative count means that the text runs up to its NUL.
    if (count < 0)
        count = int(std::min<size_t>(std::strlen(bytes), size_t(INT32_MAX)));
    thread_local std::u16string scratch;
    scratch.clear();
    platform::text::AppendUtf16(scratch, std::string_view(bytes, size_t(count)));
    if (scratch.empty())
        return BString(makeHeader(1));
    BString result{std::u16string_view(scratch)};
    if (scratch.capacity() > 4096)
        std::u16string().swap(scratch);
    return result;
}

BString BString::__ASCIIToBString(const char *text)
{
    if (!text)
        throw std::runtime_error("BString::__ASCIIToBString -- null pointer passed.");
    return __ASCIIToBString(text, int(std::min<size_t>(std::strlen(text), size_t(INT32_MAX))));
}

BString BString::__ASCIIToBString(const char *text, int count)
{
    if (!text)
        throw std::runtime_error("BString::__ASCIIToBString -- null pointer passed.");
    // The conversion reads no further than count bytes (nor past a NUL within them).
    const size_t bytes = count < 0 ? std::strlen(text) : size_t(count);
    // Without an output buffer this call only measures, so the result can be allocated once, with
    // one more unit for the terminator.
    const ptrdiff_t units = platform::text::DecodeMultiByte(nullptr, text, bytes, 0);
    BString result;
    result.alloc(units < 0 || units >= INT32_MAX ? 0 : int(units) + 1);
    const ptrdiff_t written = platform::text::DecodeMultiByte(result.m_header->text, text, bytes, size_t(units));
    result.cutTo(int32_t(written < 0 ? 0 : written));
    return result;
}

BString::BString(const BStringList &items, char16_t separator) : m_header(makeHeader(8))
{
    // Starts at 1 for the terminator, and every item adds its length and one separator. The items
    // "ab" and "c" give 1 + 3 + 2 = 6, one more than "ab,c" and its terminator need. The sum is
    // 64-bit so that it can pass INT32_MAX and be caught.
    int64_t needed = 1;
    for (const BString &item : items) {
        needed += int64_t(item.length()) + 1;
        if (needed > INT32_MAX)
            Throw("BString::Failure in (BStringList) constructor, too long");
    }
    if (!grow(int32_t(needed)))
        Throw("BString::Failure in (BStringList) constructor, too long");
    // Read only after grow, which may move the buffer.
    char16_t *out = m_header->text;
    int32_t length = 0;
    bool first = true;
    for (const BString &item : items) {
        // The separator goes before each item but the first, empty items included: "a", "" and "b"
        // joined by a comma give "a,,b".
        if (!first)
            out[length++] = separator;
        first = false;
        const std::u16string_view units = item.view();
        // A null item has no text pointer to copy from.
        if (!units.empty())
            std::memcpy(out + length, units.data(), units.size() * sizeof(char16_t));
        length += int32_t(units.size());
    }
    cutTo(length);
}

} // namespace Bstrlib
