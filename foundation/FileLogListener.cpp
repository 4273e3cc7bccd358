/*
 * Turns each log call into one UTF-16 line and writes it to the file held since construction. The
 * time stamp and level are ignored.
 */
#include "foundation/FileLogListener.h"

#include "foundation/LogLineFormat.h"

#include <utility>

namespace Trelin::Log {

FileLogListener::FileLogListener(const Bstrlib::BString &path)
{
    m_file.Open(path.view(), platform::fs::File::Mode::Create);
}

FileLogListener::FileLogListener(platform::fs::File file) : m_file(std::move(file)) {}

FileLogListener::~FileLogListener() = default;

void FileLogListener::Write(boost::posix_time::ptime, std::int32_t, Bstrlib::BString category, Bstrlib::BString text)
{
    if (!m_file.IsOpen())
        return;
    // Each thread builds its line in its own buffer, which is reused from call to call.
    thread_local std::u16string line;
    line.clear();
    FormatLogLine(line, category, text, u"\r\n");
    // The units as they lie in memory: little-endian on every target.
    m_file.Write(line.data(), int(line.size() * sizeof(char16_t)));
}

} // namespace Trelin::Log
