/*
 * Widens UTF-16 text and streams it into a log entry, and builds a bracketed line prefix that ends
 * with the current tick count.
 */
#include "services/common/LogLine.h"

#include "foundation/LogEntry.h"
#include "platform/clock/Clock.h"

#include <string>

namespace Trelin {

void LogLine::Write(Log::IScopedLog *log, int level, std::u16string_view text)
{
    if (!log || !log->IsEnabled(level))
        return;
    // The level was checked first, so a refused one costs neither an entry nor the conversion. The
    // log may still give no entry, and the text is then dropped.
    boost::intrusive_ptr<Log::LogEntry> entry = log->CreateEntry(level);
    if (!entry)
        return;
    std::wstring wide;
    wide.reserve(text.size());
    for (char16_t unit : text)
        wide.push_back(static_cast<wchar_t>(unit));
    entry->GetStream() << wide;
}

std::u16string LogLine::Stamp(std::u16string_view area)
{
    std::u16string line = u"[Trelin][";
    line += area;
    line += u"][";
    line += Number(platform::clock::TickCount());
    line += u"] ";
    return line;
}

std::u16string LogLine::Number(long long value)
{
    std::u16string text;
    for (char c : std::to_string(value))
        text.push_back(char16_t(c));
    return text;
}

} // namespace Trelin
