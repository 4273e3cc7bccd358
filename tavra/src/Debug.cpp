/*
 * Formats trace text into a fixed-size stack buffer and passes it to the handlers attached to
 * OnTrace. Both Trace overloads do nothing when no handler is attached or the format is null; the
 * char one converts its text from UTF-8, since handlers take char16_t. AssertFailure reports
 * through Trace and then returns to its caller.
 */
#include "tavra/include/Debug.h"

#include "platform/text/Format.h"
#include "platform/text/Utf.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace tavra {

lodrin::event<void(const char16_t *)> Debug::OnTrace;

void Debug::Trace(const char16_t *format, ...)
{
    if (!OnTrace.HasHandlers() || !format)
        return;
    char16_t buffer[kTraceCapacity + 1];
    va_list args;
    va_start(args, format);
    const int needed = platform::text::FormatV(buffer, kTraceCapacity + 1, format, args);
    va_end(args);
    if (needed < 0)
        buffer[0] = 0;
    else if (needed > kTraceCapacity)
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
    // vsnprintf returns the length it wanted without the terminator, so exactly kTraceCapacity
    // still fits. Beyond that a nested Trace reports the overflow first, and then the cut text
    // goes out.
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
