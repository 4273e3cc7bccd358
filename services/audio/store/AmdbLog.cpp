/*
 * Formats behind a fixed prefix in one stack buffer, so logging allocates nothing here.
 */
#include "services/audio/store/AmdbLog.h"

#include <cstdarg>

#include "platform/debug/DebugOutput.h"
#include "platform/text/Format.h"

namespace Trelin::Services::AudioManager::amdb {

void AmdbLog(const char16_t *format, ...)
{
    char16_t line[256] = u"AMDB: ";
    constexpr int kPrefix = 6;
    va_list args;
    va_start(args, format);
    const int n = platform::text::FormatV(line + kPrefix, 250, format, args);
    va_end(args);
    // After a negative result the buffer's text is not relied on; the raw format goes out, without
    // the prefix.
    if (n < 0)
        platform::debug::Write(format);
    else
        platform::debug::Write(line);
    platform::debug::Write(u"\n");
}

} // namespace Trelin::Services::AudioManager::amdb
