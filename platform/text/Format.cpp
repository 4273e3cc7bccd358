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
        if (count)
            m_buffer[std::min(m_written, m_limit)] = 0;
    }

private:
    char16_t *m_buffer;
    size_t m_limit;
    size_t m_written = 0;
};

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

enum class Size { Default, Char, Short, Long32, Long64, LongDouble };

struct Spec
{
    bool left = false, plus = false, space = false, alternate = false, zero = false;
    int width = 0;
    int precision = -1;
    Size size = Size::Default;
};

template <typename Sink>
void Pad(Sink &sink, const Spec &spec, size_t length, bool before)
{
    if (spec.width > 0 && size_t(spec.width) > length && spec.left != before)
        sink.Fill(u' ', size_t(spec.width) - length);
}

template <typename Sink>
void PutField(Sink &sink, const Spec &spec, const char16_t *units, size_t n)
{
    Pad(sink, spec, n, true);
    sink.Put(units, n);
    Pad(sink, spec, n, false);
}

template <typename Sink>
void PutInteger(Sink &sink, const Spec &spec, uint64_t magnitude, bool negative, bool isSigned, char16_t conversion)
{
    const unsigned base = conversion == u'o' ? 8 : (conversion == u'x' || conversion == u'X') ? 16 : 10;
    const char *digitSet = conversion == u'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    char16_t digits[24];
    size_t n = 0;
    for (uint64_t v = magnitude; v; v /= base)
        digits[n++] = char16_t(digitSet[v % base]);
    if (magnitude == 0 && spec.precision != 0)
        digits[n++] = u'0';
    size_t zeros = spec.precision > 0 && size_t(spec.precision) > n ? size_t(spec.precision) - n : 0;
    if (base == 8 && spec.alternate && zeros == 0 && (n == 0 || digits[n - 1] != u'0'))
        zeros = 1;

    char16_t prefix[2];
    size_t prefixLength = 0;
    if (isSigned && negative)
        prefix[prefixLength++] = u'-';
    else if (isSigned && spec.plus)
        prefix[prefixLength++] = u'+';
    else if (isSigned && spec.space)
        prefix[prefixLength++] = u' ';
    if (base == 16 && spec.alternate && magnitude != 0) {
        prefix[prefixLength++] = u'0';
        prefix[prefixLength++] = conversion;
    }
    size_t length = prefixLength + zeros + n;
    if (spec.zero && !spec.left && spec.precision < 0 && spec.width > 0 && size_t(spec.width) > length) {
        zeros += size_t(spec.width) - length;
        length = size_t(spec.width);
    }
    Pad(sink, spec, length, true);
    sink.Put(prefix, prefixLength);
    sink.Fill(u'0', zeros);
    while (n)
        sink.Put(digits[--n]);
    Pad(sink, spec, length, false);
}

template <typename Sink>
void PutFloat(Sink &sink, const Spec &spec, char conversion, long double value, bool isLong)
{
    char format[32];
    char *f = format;
    *f++ = '%';
    if (spec.left) *f++ = '-';
    if (spec.plus) *f++ = '+';
    if (spec.space) *f++ = ' ';
    if (spec.alternate) *f++ = '#';
    if (spec.zero) *f++ = '0';
    *f++ = '*';
    *f++ = '.';
    *f++ = '*';
    if (isLong) *f++ = 'L';
    *f++ = conversion;
    *f = 0;
    const int precision = spec.precision < 0 ? (conversion == 'a' || conversion == 'A' ? -1 : 6) : spec.precision;
    char small[128];
    std::string large;
    const char *text = small;
    int n = isLong ? std::snprintf(small, sizeof small, format, spec.width, precision, value)
                   : std::snprintf(small, sizeof small, format, spec.width, precision, double(value));
    if (n < 0)
        return;
    if (size_t(n) >= sizeof small) {
        large.resize(size_t(n) + 1);
        if (isLong)
            std::snprintf(large.data(), large.size(), format, spec.width, precision, value);
        else
            std::snprintf(large.data(), large.size(), format, spec.width, precision, double(value));
        text = large.data();
    }
    for (int i = 0; i < n; ++i)
        sink.Put(char16_t(static_cast<unsigned char>(text[i])));
}

template <typename Sink>
void PutWide(Sink &sink, const Spec &spec, const char16_t *text)
{
    if (!text)
        text = u"(null)";
    size_t n = 0;
    while ((spec.precision < 0 || n < size_t(spec.precision)) && text[n])
        ++n;
    PutField(sink, spec, text, n);
}

template <typename Sink>
void PutNarrow(Sink &sink, const Spec &spec, const char *text)
{
    if (!text)
        text = "(null)";
    std::u16string wide;
    AppendUtf16(wide, text);
    size_t n = wide.size();
    if (spec.precision >= 0 && n > size_t(spec.precision))
        n = size_t(spec.precision);
    PutField(sink, spec, wide.data(), n);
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
        const char16_t *start = p++;
        if (*p == u'%') {
            sink.Put(u'%');
            ++p;
            continue;
        }
        Spec spec;
        for (;; ++p) {
            if (*p == u'-') spec.left = true;
            else if (*p == u'+') spec.plus = true;
            else if (*p == u' ') spec.space = true;
            else if (*p == u'#') spec.alternate = true;
            else if (*p == u'0') spec.zero = true;
            else break;
        }
        if (*p == u'*') {
            spec.width = va_arg(*args, int);
            if (spec.width < 0) {
                spec.left = true;
                spec.width = spec.width == INT32_MIN ? INT32_MAX : -spec.width;
            }
            ++p;
        } else {
            while (*p >= u'0' && *p <= u'9')
                spec.width = std::min(spec.width * 10 + (*p++ - u'0'), 1 << 24);
        }
        if (*p == u'.') {
            ++p;
            spec.precision = 0;
            if (*p == u'*') {
                spec.precision = va_arg(*args, int);
                if (spec.precision < 0)
                    spec.precision = -1;
                ++p;
            } else {
                while (*p >= u'0' && *p <= u'9')
                    spec.precision = std::min(spec.precision * 10 + (*p++ - u'0'), 1 << 24);
            }
        }
        bool wide = false, narrow = false;
        for (;;) {
            if (*p == u'h') {
                ++p;
                narrow = true;
                spec.size = spec.size == Size::Short ? Size::Char : Size::Short;
            } else if (*p == u'l') {
                ++p;
                wide = true;
                spec.size = spec.size == Size::Long32 ? Size::Long64 : Size::Long32;
            } else if (*p == u'w') {
                ++p;
                wide = true;
            } else if (*p == u'L' || *p == u'q' || *p == u'j' || *p == u'z' || *p == u't') {
                spec.size = *p == u'L' ? Size::LongDouble : Size::Long64;
                ++p;
            } else if (*p == u'I') {
                if (p[1] == u'6' && p[2] == u'4') {
                    spec.size = Size::Long64;
                    p += 3;
                } else if (p[1] == u'3' && p[2] == u'2') {
                    spec.size = Size::Long32;
                    p += 3;
                } else {
                    spec.size = Size::Long64;
                    ++p;
                }
            } else {
                break;
            }
        }
        const char16_t conversion = *p;
        if (!conversion) {
            sink.Put(start, size_t(p - start));
            break;
        }
        ++p;
        switch (conversion) {
        case u'd':
        case u'i': {
            int64_t v;
            switch (spec.size) {
            case Size::Long64:
            case Size::LongDouble: v = va_arg(*args, long long); break;
            case Size::Short: v = short(va_arg(*args, int)); break;
            case Size::Char: v = static_cast<signed char>(va_arg(*args, int)); break;
            default: v = va_arg(*args, int); break;
            }
            const uint64_t magnitude = v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v);
            PutInteger(sink, spec, magnitude, v < 0, true, conversion);
            break;
        }
        case u'u':
        case u'x':
        case u'X':
        case u'o': {
            uint64_t v;
            switch (spec.size) {
            case Size::Long64:
            case Size::LongDouble: v = va_arg(*args, unsigned long long); break;
            case Size::Short: v = static_cast<unsigned short>(va_arg(*args, unsigned)); break;
            case Size::Char: v = static_cast<unsigned char>(va_arg(*args, unsigned)); break;
            default: v = va_arg(*args, unsigned); break;
            }
            PutInteger(sink, spec, v, false, false, conversion);
            break;
        }
        case u'p': {
            const auto v = reinterpret_cast<uintptr_t>(va_arg(*args, void *));
            Spec digits = spec;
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
            if (spec.size == Size::LongDouble)
                PutFloat(sink, spec, char(conversion), va_arg(*args, long double), true);
            else
                PutFloat(sink, spec, char(conversion), va_arg(*args, double), false);
            break;
        case u'c':
        case u'C': {
            const int v = va_arg(*args, int);
            char16_t unit;
            if ((conversion == u'C' && !wide) || narrow)
                unit = (v & 0xFF) < 0x80 ? char16_t(v & 0xFF) : u'\xFFFD';
            else
                unit = char16_t(v);
            PutField(sink, spec, &unit, 1);
            break;
        }
        case u's':
        case u'S':
            if ((conversion == u'S' && !wide) || (conversion == u's' && narrow))
                PutNarrow(sink, spec, va_arg(*args, const char *));
            else
                PutWide(sink, spec, va_arg(*args, const char16_t *));
            break;
        case u'n':
            // Never writes through the pointer: a format must not be able to store.
            (void)va_arg(*args, void *);
            break;
        default:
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
    va_list copy;
    va_copy(copy, args);
    Run(sink, format, &copy);
    va_end(copy);
    sink.Terminate(count);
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
