#include "foundation/DebugPrint.h"

#include <cstdarg>
#include <cstdlib>

#include "platform/debug/DebugOutput.h"
#include "platform/text/Format.h"

namespace {

// The text, "\r\n" and the terminator share this buffer.
constexpr int kBufferUnits = 256;

void PrintLine(const char16_t *format, va_list args)
{
    char16_t buffer[kBufferUnits];
    int length = platform::text::FormatV(buffer, kBufferUnits - 2, format, args);
    if (length < 0)
        length = 0;
    if (length > kBufferUnits - 3)
        length = kBufferUnits - 3;
    // Texts written with their own line end would otherwise leave a line of a lone
    // carriage return after them: a call is one line, ended here.
    while (length > 0 && (buffer[length - 1] == u'\n' || buffer[length - 1] == u'\r'))
        --length;
    buffer[length] = u'\r';
    buffer[length + 1] = u'\n';
    buffer[length + 2] = u'\0';
    platform::debug::Write(std::u16string_view(buffer, size_t(length) + 2));
}

} // namespace

void DebugPrint(const char16_t *format, ...)
{
    va_list args;
    va_start(args, format);
    PrintLine(format, args);
    va_end(args);
}

void DebugPrintVerbose(const char16_t *format, ...)
{
    static const bool verbose = [] {
        const char *value = std::getenv("TRELIN_DEBUG_VERBOSE");
        return value && *value && *value != '0';
    }();
    if (!verbose)
        return;
    va_list args;
    va_start(args, format);
    PrintLine(format, args);
    va_end(args);
}

void DebugPrintKernel(const char16_t *format, ...)
{
    va_list args;
    va_start(args, format);
    PrintLine(format, args);
    va_end(args);
}
