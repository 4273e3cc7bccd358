#include "tavra/include/Debug.h"

#include "platform/text/Utf.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace tavra {

lodrin::event<void(const char16_t *)> Debug::OnTrace;

namespace {

// Appends one formatted conversion to out, never past capacity units; answers how
// many units the whole text needs.
class WideWriter {
public:
    WideWriter(char16_t *buffer, size_t capacity) : m_buffer(buffer), m_capacity(capacity) {}

    void Put(char16_t unit)
    {
        if (m_length < m_capacity)
            m_buffer[m_length] = unit;
        ++m_length;
    }
    void PutUtf8(std::string_view text)
    {
        std::u16string wide = platform::text::FromUtf8(text);
        for (char16_t unit : wide)
            Put(unit);
    }
    size_t Length() const { return m_length; }
    void Terminate() { m_buffer[m_length < m_capacity ? m_length : m_capacity] = 0; }

private:
    char16_t *m_buffer;
    size_t m_capacity;
    size_t m_length = 0;
};

// Wide printf rules of the platform: %s and %ls take UTF-16 text, %hs and %S narrow
// text, %c a UTF-16 unit, long is 32 bits. Each conversion is formatted by the C
// library on its narrow equivalent.
size_t FormatWide(char16_t *buffer, size_t capacity, const char16_t *format, va_list args)
{
    WideWriter out(buffer, capacity);
    std::string spec;
    std::string piece;
    for (const char16_t *p = format; *p; ++p) {
        if (*p != u'%') {
            out.Put(*p);
            continue;
        }
        spec.assign("%");
        ++p;
        while (*p && std::strchr("-+ #0", static_cast<char>(*p)) && *p < 0x80)
            spec += static_cast<char>(*p++);
        auto number = [&] {
            if (*p == u'*') {
                spec += std::to_string(va_arg(args, int));
                ++p;
                return;
            }
            while (*p >= u'0' && *p <= u'9')
                spec += static_cast<char>(*p++);
        };
        number();
        if (*p == u'.') {
            spec += '.';
            ++p;
            number();
        }
        int longs = 0;
        bool narrow = false;
        bool wide = false;
        for (;; ++p) {
            if (*p == u'l') {
                ++longs;
                wide = true;
            } else if (*p == u'h') {
                narrow = true;
            } else if (*p == u'w') {
                wide = true;
            } else if (*p == u'z' || *p == u'L') {
                // sizes of the platform's 32-bit integers and doubles
            } else if (*p == u'I' && p[1] == u'6' && p[2] == u'4') {
                longs = 2;
                p += 2;
            } else {
                break;
            }
        }
        const char16_t conversion = *p;
        if (!conversion)
            break;
        char line[512];
        switch (conversion) {
        case u'd':
        case u'i':
            if (longs >= 2)
                std::snprintf(line, sizeof line, (spec + "lld").c_str(), va_arg(args, long long));
            else
                std::snprintf(line, sizeof line, (spec + "d").c_str(), va_arg(args, int));
            out.PutUtf8(line);
            break;
        case u'u':
        case u'x':
        case u'X':
        case u'o': {
            const char c = static_cast<char>(conversion);
            if (longs >= 2)
                std::snprintf(line, sizeof line, (spec + "ll" + c).c_str(), va_arg(args, unsigned long long));
            else
                std::snprintf(line, sizeof line, (spec + c).c_str(), va_arg(args, unsigned int));
            out.PutUtf8(line);
            break;
        }
        case u'f':
        case u'F':
        case u'e':
        case u'E':
        case u'g':
        case u'G':
            std::snprintf(line, sizeof line, (spec + static_cast<char>(conversion)).c_str(), va_arg(args, double));
            out.PutUtf8(line);
            break;
        case u'p':
            std::snprintf(line, sizeof line, (spec + "p").c_str(), va_arg(args, void *));
            out.PutUtf8(line);
            break;
        case u'c':
        case u'C':
            out.Put(static_cast<char16_t>(va_arg(args, int)));
            break;
        case u's':
        case u'S': {
            const bool utf16 = conversion == u's' ? !narrow || wide : wide && !narrow;
            if (utf16) {
                const char16_t *text = va_arg(args, const char16_t *);
                piece = platform::text::ToUtf8(text ? std::u16string_view(text) : std::u16string_view(u"(null)"));
            } else {
                const char *text = va_arg(args, const char *);
                piece = text ? text : "(null)";
            }
            const int needed = std::snprintf(nullptr, 0, (spec + "s").c_str(), piece.c_str());
            std::string formatted(static_cast<size_t>(needed > 0 ? needed : 0), '\0');
            std::snprintf(formatted.data(), formatted.size() + 1, (spec + "s").c_str(), piece.c_str());
            out.PutUtf8(formatted);
            break;
        }
        case u'%':
            out.Put(u'%');
            break;
        default:
            out.Put(u'%');
            out.Put(conversion);
            break;
        }
    }
    out.Terminate();
    return out.Length();
}

} // namespace

void Debug::Trace(const char16_t *format, ...)
{
    if (!OnTrace.HasHandlers() || !format)
        return;
    char16_t buffer[kTraceCapacity + 1];
    va_list args;
    va_start(args, format);
    const size_t needed = FormatWide(buffer, kTraceCapacity, format, args);
    va_end(args);
    if (needed > static_cast<size_t>(kTraceCapacity))
        AssertFailure(u"false", u"" __FILE__, __LINE__);
    OnTrace.invoke(buffer);
}

void Debug::Trace(const char *format, ...)
{
    if (!OnTrace.HasHandlers() || !format)
        return;
    char buffer[kTraceCapacity + 1];
    va_list args;
    va_start(args, format);
    const int needed = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (needed < 0)
        buffer[0] = 0;
    else if (needed > kTraceCapacity)
        AssertFailure(u"false", u"" __FILE__, __LINE__);
    const std::u16string text = platform::text::FromUtf8(buffer);
    OnTrace.invoke(text.c_str());
}

void Debug::RawTrace(const char16_t *text)
{
    if (OnTrace.HasHandlers() && text)
        OnTrace.invoke(text);
}

void Debug::AssertFailure(const char16_t *expression, const char16_t *file, int line)
{
    Trace(u"ASSERT FAIL! [DISABLE ASSERTS BEFORE SHIP] - %ls in %ls at line %i", expression, file, line);
}

} // namespace tavra
