/*
 * Sends one log line as several separate writes: the time, left out if localtime_r fails, a fixed
 * tag, the formatted message and a newline.
 */
#include "caps/AlbumLog.h"

#include <cstdarg>
#include <ctime>

#include "platform/debug/DebugOutput.h"
#include "platform/text/Format.h"

namespace Trelin::Services::CameraAlbum {

void AlbumLog(const char16_t *format, ...)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local))
        platform::debug::Write(platform::text::FormatString(u"%02d:%02d:%02d ", local.tm_hour, local.tm_min, local.tm_sec));
    platform::debug::Write(u"Album Gizmo");
    platform::debug::Write(u": ");
    char16_t message[257];
    va_list args;
    va_start(args, format);
    const int n = platform::text::FormatV(message, 257, format, args);
    va_end(args);
    // A message that cannot be formatted still leaves a trace: its raw format string goes out
    // instead.
    platform::debug::Write(n < 0 ? format : message);
    platform::debug::Write(u"\n");
}

} // namespace Trelin::Services::CameraAlbum
