/*
 * Formats a trace line on the stack and sends it, line break included, in a single write.
 */
#include "services/audio/EngineTrace.h"

#include <cstdarg>

#include "platform/debug/DebugOutput.h"
#include "platform/text/Format.h"

namespace Trelin::Services::AudioManager {

void EngineTrace(const char16_t *format, ...)
{
    char16_t line[256];
    va_list args;
    va_start(args, format);
    int n = platform::text::FormatV(line, 254, format, args);
    va_end(args);
    // With the text held to 253 units, the break lands at 254 at the latest.
    if (n < 0 || n > 253)
        n = 253;
    line[n] = u'\r';
    line[n + 1] = u'\n';
    platform::debug::Write(std::u16string_view(line, static_cast<std::size_t>(n) + 2));
}

} // namespace Trelin::Services::AudioManager
