#include "foundation/FileLogListener.h"

#include "foundation/LogLineFormat.h"
#include "platform/fs/CePath.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace Trelin::Log {

FileLogListener::FileLogListener(const Bstrlib::BString &path)
{
    const std::string host = platform::fs::HostPath(path.view());
    do
        m_file = ::open(host.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    while (m_file < 0 && errno == EINTR);
}

FileLogListener::~FileLogListener()
{
    if (m_file >= 0)
        ::close(m_file);
}

void FileLogListener::Write(boost::posix_time::ptime, std::int32_t, Bstrlib::BString category, Bstrlib::BString text)
{
    if (m_file < 0)
        return;
    thread_local std::u16string line;
    line.clear();
    FormatLogLine(line, category, text, u"\r\n");
    // The units as they lie in memory: little-endian on every target.
    const char *bytes = reinterpret_cast<const char *>(line.data());
    size_t left = line.size() * sizeof(char16_t);
    while (left > 0) {
        const ssize_t written = ::write(m_file, bytes, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        bytes += written;
        left -= size_t(written);
    }
}

} // namespace Trelin::Log
