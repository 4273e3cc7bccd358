#include "platform/power/PowerRecord.h"

#include "platform/fs/HostFile.h"
#include "platform/fs/RuntimeFolder.h"
#include "platform/io/UniqueFd.h"

#include <fcntl.h>
#include <unistd.h>


namespace platform::power {
namespace {

std::string RecordPath()
{
    return platform::fs::RuntimePath("state/power.log");
}

} // namespace

void AppendPowerRecord(const std::string &line)
{
    std::string text = line;
    for (char &c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    text += '\n';
    try {
        // One write of a short line to a file opened for appending lands whole.
        // Never through a link, nor into a FIFO that would wait for a reader.
        const platform::fs::OpenOptions options{platform::fs::OpenAccess::Write, true, false, true, 0600};
        const platform::io::UniqueFd fd(platform::fs::OpenRuntimeFile("state/power.log", options));
        fd.WriteAll(text.data(), text.size()); // the record is for observers only
    } catch (...) {
    }
}

std::vector<std::string> PowerRecords()
{
    std::string text;
    try {
        // A FIFO or a huge file put there must not hang or flood whoever looks.
        if (platform::fs::ReadFileStart(RecordPath(), kMaxPowerRecordBytes, text) != platform::fs::FileRefusal::None)
            return {};
    } catch (...) {
        return {};
    }
    return ParsePowerRecords(text);
}

std::vector<std::string> ParsePowerRecords(std::string_view text)
{
    std::vector<std::string> lines;
    while (!text.empty() && lines.size() < kMaxPowerRecords) {
        const size_t end = text.find('\n');
        lines.emplace_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

} // namespace platform::power
