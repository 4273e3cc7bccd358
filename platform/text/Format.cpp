/*
 * Formats printf-style UTF-16 text with one parser, Run, templated on where the units go: a
 * bounded buffer that keeps counting past its end, or a growing string. Run gathers the flags,
 * width, precision and size of a conversion into a Field, takes the argument from the va_list and
 * passes both to a helper that pads and emits through the sink. Arguments are consumed strictly in
 * format order, so a size that does not match its argument can spoil those after it. The public
 * functions run on a copy of the va_list.
 */
#include "platform/text/Format.h"

#include "platform/text/Utf.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace platform::text {
namespace {

// Writes into a caller's buffer, keeping room for the terminator, and counts everything.
class BufferSink
{
public:
    // One unit is held back for the terminator. With count 0 the limit is 0, so the sink only
    // counts and a null buffer is never touched.
    BufferSink(char16_t *buffer, size_t count) : m_buffer(buffer), m_limit(count ? count - 1 : 0) {}
    void Put(char16_t unit)
    {
        if (m_written < m_limit)
            m_buffer[m_written] = unit;
        ++m_written;
    }
    void Put(const char16_t *units, size_t n)
    {
        if (m_written < m_limit) {
            // The check above keeps this subtraction from wrapping, since m_written may pass
            // m_limit. With count 8 (limit 7) and 5 units written, a run of 4 copies 2 and raises
            // m_written to 9.
            const size_t fit = std::min(n, m_limit - m_written);
            std::memcpy(m_buffer + m_written, units, fit * sizeof(char16_t));
        }
        m_written += n;
    }
    void Fill(char16_t unit, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            Put(unit);
    }
    size_t Written() const { return m_written; }
    void Terminate(size_t count)
    {
        // A result that was cut has m_written beyond the limit, so the terminator then goes into
        // the last slot.
        if (count)
            m_buffer[std::min(m_written, m_limit)] = 0;
    }

private:
    char16_t *m_buffer;
    size_t m_limit;
    size_t m_written = 0;
};

// Appends after whatever the string already holds. It keeps a reference, so the string must
// outlive the sink.
class StringSink
{
public:
    explicit StringSink(std::u16string &out) : m_out(out), m_start(out.size()) {}
    void Put(char16_t unit) { m_out.push_back(unit); }
    void Put(const char16_t *units, size_t n) { m_out.append(units, n); }
    void Fill(char16_t unit, size_t n) { m_out.append(n, unit); }
    size_t Written() const { return m_out.size() - m_start; }

private:
    std::u16string &m_out;
    size_t m_start;
};

// The argument size chosen by the length prefixes. Integer conversions read Long32 just like
// Default, as an int.
enum class Size { Default, Char, Short, Long32, Long64, LongDouble };

struct Field
{
    bool left = false, plus = false, space = false, alternate = false, zero = false;
    int width = 0;
    // -1 means that no precision was given, which differs from 0: a precision of 0 prints the
    // integer 0 as no digits at all.
    int precision = -1;
    Size size = Size::Default;
};

// Called both before and after the content with the same length; comparing left with before lets
// just one of the two calls write the spaces.
template <typename Sink>
void Pad(Sink &sink, const Field &field, size_t length, bool before)
{
    if (field.width > 0 && size_t(field.width) > length && field.left != before)
        sink.Fill(u' ', size_t(field.width) - length);
}

template <typename Sink>
void PutField(Sink &sink, const Field &field, const char16_t *units, size_t n)
{
    Pad(sink, field, n, true);
    sink.Put(units, n);
    Pad(sink, field, n, false);
}

// Builds the number as prefix, zeros and digits, so that the padding can be worked out from the
// total length before anything is emitted.
template <typename Sink>
void PutInteger(Sink &sink, const Field &field, uint64_t magnitude, bool negative, bool isSigned, char16_t conversion)
{
    const unsigned base = conversion == u'o' ? 8 : (conversion == u'x' || conversion == u'X') ? 16 : 10;
    const char *digitSet = conversion == u'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    // The longest case is a 64-bit value in octal, 22 digits. They are stored lowest first and
    // emitted backwards.
    char16_t digits[24];
    size_t n = 0;
    for (uint64_t v = magnitude; v; v /= base)
        digits[n++] = char16_t(digitSet[v % base]);
    if (magnitude == 0 && field.precision != 0)
        digits[n++] = u'0';
    size_t zeros = field.precision > 0 && size_t(field.precision) > n ? size_t(field.precision) - n : 0;
    // The alternate form of octal wants a leading zero, added only where none is there yet: 8
    // prints as 010, while 0 stays a single 0.
    if (base == 8 && field.alternate && zeros == 0 && (n == 0 || digits[n - 1] != u'0'))
        zeros = 1;

    // Two units are enough: a sign needs a signed conversion, which is decimal, and 0x needs base
    // 16, so they never meet.
    char16_t prefix[2];
    size_t prefixLength = 0;
    if (isSigned && negative)
        prefix[prefixLength++] = u'-';
    else if (isSigned && field.plus)
        prefix[prefixLength++] = u'+';
    else if (isSigned && field.space)
        prefix[prefixLength++] = u' ';
    if (base == 16 && field.alternate && magnitude != 0) {
        prefix[prefixLength++] = u'0';
        prefix[prefixLength++] = conversion;
    }
    size_t length = prefixLength + zeros + n;
    // Turns the padding into zeros between prefix and digits: %06d of -42 has length 3 and gains 3
    // zeros, giving -00042. A precision or the left flag switches this off. The Pad calls then
    // find the width already filled.
    if (field.zero && !field.left && field.precision < 0 && field.width > 0 && size_t(field.width) > length) {
        zeros += size_t(field.width) - length;
        length = size_t(field.width);
    }
    Pad(sink, field, length, true);
    sink.Put(prefix, prefixLength);
    sink.Fill(u'0', zeros);
    while (n)
        sink.Put(digits[--n]);
    Pad(sink, field, length, false);
}

// Rebuilds the conversion as a narrow format and leaves the number to snprintf. The width is
// passed along too, so the text comes back padded and must not go through PutField.
template <typename Sink>
void PutFloat(Sink &sink, const Field &field, char conversion, long double value, bool isLong)
{
    char format[32];
    char *f = format;
    *f++ = '%';
    if (field.left) *f++ = '-';
    if (field.plus) *f++ = '+';
    if (field.space) *f++ = ' ';
    if (field.alternate) *f++ = '#';
    if (field.zero) *f++ = '0';
    *f++ = '*';
    *f++ = '.';
    *f++ = '*';
    if (isLong) *f++ = 'L';
    *f++ = conversion;
    *f = 0;
    // A negative precision passed through * counts as omitted, which for %a means as many digits
    // as the exact value needs.
    const int precision = field.precision < 0 ? (conversion == 'a' || conversion == 'A' ? -1 : 6) : field.precision;
    char small[128];
    std::string large;
    const char *text = small;
    int n = isLong ? std::snprintf(small, sizeof small, format, field.width, precision, value)
                   : std::snprintf(small, sizeof small, format, field.width, precision, double(value));
    if (n < 0)
        return;
    // n leaves out the terminator, so a result of exactly 128 characters was already cut and needs
    // the second pass.
    if (size_t(n) >= sizeof small) {
        large.resize(size_t(n) + 1);
        if (isLong)
            std::snprintf(large.data(), large.size(), format, field.width, precision, value);
        else
            std::snprintf(large.data(), large.size(), format, field.width, precision, double(value));
        text = large.data();
    }
    for (int i = 0; i < n; ++i)
        sink.Put(char16_t(static_cast<unsigned char>(text[i])));
}

template <typename Sink>
void PutWide(Sink &sink, const Field &field, const char16_t *text)
{
    if (!text)
        text = u"(null)";
    size_t n = 0;
    // The precision is tested before the unit is read, so a text with a precision needs no
    // terminator within that many units.
    while ((field.precision < 0 || n < size_t(field.precision)) && text[n])
        ++n;
    PutField(sink, field, text, n);
}

template <typename Sink>
void PutNarrow(Sink &sink, const Field &field, const char *text)
{
    if (!text)
        text = "(null)";
    std::u16string wide;
    // The whole text is decoded before the precision cuts it, so it must end in a NUL whatever the
    // precision. The precision counts UTF-16 units, not bytes.
    AppendUtf16(wide, text);
    size_t n = wide.size();
    if (field.precision >= 0 && n > size_t(field.precision))
        n = size_t(field.precision);
    PutField(sink, field, wide.data(), n);
}

template <typename Sink>
void Run(Sink &sink, const char16_t *format, va_list *args)
{
    const char16_t *p = format;
    while (*p) {
        if (*p != u'%') {
            const char16_t *run = p;
            while (*p && *p != u'%')
                ++p;
            sink.Put(run, size_t(p - run));
            continue;
        }
        // start stays on the percent sign so that a conversion that is unknown or breaks off can
        // be copied out as written.
        const char16_t *start = p++;
        if (*p == u'%') {
            sink.Put(u'%');
            ++p;
            continue;
        }
        Field field;
        for (;; ++p) {
            if (*p == u'-') field.left = true;
            else if (*p == u'+') field.plus = true;
            else if (*p == u' ') field.space = true;
            else if (*p == u'#') field.alternate = true;
            else if (*p == u'0') field.zero = true;
            else break;
        }
        if (*p == u'*') {
            field.width = va_arg(*args, int);
            if (field.width < 0) {
                field.left = true;
                // A negative width from * means left-aligned. INT32_MIN has no positive
                // counterpart in an int, so it becomes the largest one.
                field.width = field.width == INT32_MIN ? INT32_MAX : -field.width;
            }
            ++p;
        } else {
            while (*p >= u'0' && *p <= u'9')
                field.width = std::min(field.width * 10 + (*p++ - u'0'), 1 << 24);
        }
        if (*p == u'.') {
            ++p;
            // A dot with no digits after it means precision 0.
            field.precision = 0;
            if (*p == u'*') {
                field.precision = va_arg(*args, int);
                if (field.precision < 0)
                    field.precision = -1;
                ++p;
            } else {
                while (*p >= u'0' && *p <= u'9')
                    field.precision = std::min(field.precision * 10 + (*p++ - u'0'), 1 << 24);
            }
        }
        bool wide = false, narrow = false;
        // Prefixes add up: h gives Short and hh Char, l gives Long32 and ll Long64. wide and
        // narrow are kept apart from the size because they choose the kind of text for the c and s
        // conversions.
        for (;;) {
            if (*p == u'h') {
                ++p;
                narrow = true;
                field.size = field.size == Size::Short ? Size::Char : Size::Short;
            } else if (*p == u'l') {
                ++p;
                wide = true;
                field.size = field.size == Size::Long32 ? Size::Long64 : Size::Long32;
            } else if (*p == u'w') {
                ++p;
                wide = true;
            } else if (*p == u'L' || *p == u'q' || *p == u'j' || *p == u'z' || *p == u't') {
                field.size = *p == u'L' ? Size::LongDouble : Size::Long64;
                ++p;
            } else if (*p == u'I') {
                if (p[1] == u'6' && p[2] == u'4') {
                    field.size = Size::Long64;
                    p += 3;
                } else if (p[1] == u'3' && p[2] == u'2') {
                    field.size = Size::Long32;
                    p += 3;
                } else {
                    field.size = Size::Long64;
                    ++p;
                }
            } else {
                break;
            }
        }
        const char16_t conversion = *p;
        // The format ended inside a conversion. p must stay on the terminator here, as stepping
        // over it would let the loop read beyond the format.
        if (!conversion) {
            sink.Put(start, size_t(p - start));
            break;
        }
        ++p;
        switch (conversion) {
        case u'd':
        case u'i': {
            int64_t v;
            switch (field.size) {
            case Size::Long64:
            case Size::LongDouble: v = va_arg(*args, long long); break;
            // A short arrives promoted to int, so an int is fetched and then cut down: %hd of
            // 65535 prints -1.
            case Size::Short: v = short(va_arg(*args, int)); break;
            case Size::Char: v = static_cast<signed char>(va_arg(*args, int)); break;
            default: v = va_arg(*args, int); break;
            }
            // Negated as unsigned because the lowest int64_t value has no positive counterpart in
            // that type.
            const uint64_t magnitude = v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v);
            PutInteger(sink, field, magnitude, v < 0, true, conversion);
            break;
        }
        case u'u':
        case u'x':
        case u'X':
        case u'o': {
            uint64_t v;
            switch (field.size) {
            case Size::Long64:
            case Size::LongDouble: v = va_arg(*args, unsigned long long); break;
            case Size::Short: v = static_cast<unsigned short>(va_arg(*args, unsigned)); break;
            case Size::Char: v = static_cast<unsigned char>(va_arg(*args, unsigned)); break;
            default: v = va_arg(*args, unsigned); break;
            }
            PutInteger(sink, field, v, false, false, conversion);
            break;
        }
        case u'p': {
            const auto v = reinterpret_cast<uintptr_t>(va_arg(*args, void *));
            Field digits = field;
            // Pointers print at full width in capitals and without 0x: with 8-byte pointers,
            // 0x12AB becomes 00000000000012AB. A field width still pads with spaces.
            digits.precision = int(sizeof(void *) * 2);
            digits.alternate = false;
            digits.zero = false;
            PutInteger(sink, digits, v, false, false, u'X');
            break;
        }
        case u'f':
        case u'F':
        case u'e':
        case u'E':
        case u'g':
        case u'G':
        case u'a':
        case u'A':
            if (field.size == Size::LongDouble)
                PutFloat(sink, field, char(conversion), va_arg(*args, long double), true);
            else
                PutFloat(sink, field, char(conversion), va_arg(*args, double), false);
            break;
        case u'c':
        case u'C': {
            const int v = va_arg(*args, int);
            char16_t unit;
            // A single byte from 0x80 up is not a whole UTF-8 character, so it becomes U+FFFD.
            if ((conversion == u'C' && !wide) || narrow)
                unit = (v & 0xFF) < 0x80 ? char16_t(v & 0xFF) : u'\xFFFD';
            else
                unit = char16_t(v);
            PutField(sink, field, &unit, 1);
            break;
        }
        case u's':
        case u'S':
            // %S is narrow unless l or w is given, while %s is wide unless h is given.
            if ((conversion == u'S' && !wide) || (conversion == u's' && narrow))
                PutNarrow(sink, field, va_arg(*args, const char *));
            else
                PutWide(sink, field, va_arg(*args, const char16_t *));
            break;
        case u'n':
            // Never writes through the pointer: a format must not be able to store.
            (void)va_arg(*args, void *);
            break;
        default:
            // An unknown conversion is echoed from its percent sign and consumes no argument.
            sink.Put(start, size_t(p - start));
            break;
        }
    }
}

} // namespace

int FormatV(char16_t *buffer, size_t count, const char16_t *format, va_list args)
{
    if (!format) {
        if (buffer && count)
            buffer[0] = 0;
        return -1;
    }
    BufferSink sink(buffer, count);
    // Where va_list is an array type, the parameter has decayed to a pointer and its address has
    // the wrong type for Run. The copy avoids that and leaves the caller's list where it was.
    va_list copy;
    va_copy(copy, args);
    Run(sink, format, &copy);
    va_end(copy);
    sink.Terminate(count);
    // The count can exceed what an int holds, so it is capped.
    return sink.Written() > size_t(INT32_MAX) ? INT32_MAX : int(sink.Written());
}

int Format(char16_t *buffer, size_t count, const char16_t *format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = FormatV(buffer, count, format, args);
    va_end(args);
    return n;
}

void AppendFormatV(std::u16string &out, const char16_t *format, va_list args)
{
    if (!format)
        return;
    StringSink sink(out);
    va_list copy;
    va_copy(copy, args);
    Run(sink, format, &copy);
    va_end(copy);
}

std::u16string FormatString(const char16_t *format, ...)
{
    std::u16string out;
    va_list args;
    va_start(args, format);
    AppendFormatV(out, format, args);
    va_end(args);
    return out;
}

} // namespace platform::text
