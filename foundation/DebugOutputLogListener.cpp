/*
 * Formats each log entry in a buffer reused per thread and writes it to the debug output in one
 * call.
 */
#include "foundation/DebugOutputLogListener.h"

#include "foundation/LogLineFormat.h"
#include "platform/debug/DebugOutput.h"

namespace Trelin::Log {

void DebugOutputLogListener::Write(boost::posix_time::ptime, std::int32_t, Bstrlib::BString category,
                                   Bstrlib::BString text)
{
    thread_local std::u16string line;
    line.clear();
    // Text already ending in a newline gets no second one; empty text still gets one.
    const bool endsLine = text.length() > 0 && text.view().back() == u'\n';
    FormatLogLine(line, category, text, endsLine ? u"" : u"\n");
    platform::debug::Write(std::u16string_view(line));
}

} // namespace Trelin::Log
