#include "platform/power/PowerRecord.h"

#include "platform/process/RuntimeFolder.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>

namespace platform::power {
namespace {

std::string RecordPath()
{
    return platform::process::RuntimePath("state/power.log");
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
        const int fd = open(RecordPath().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0)
            return;
        if (write(fd, text.data(), text.size()) < 0) {
            // The record is for observers only.
        }
        close(fd);
    } catch (...) {
    }
}

std::vector<std::string> PowerRecords()
{
    std::vector<std::string> lines;
    try {
        std::ifstream file(RecordPath());
        std::string line;
        while (lines.size() < kMaxPowerRecords && std::getline(file, line))
            lines.push_back(line);
    } catch (...) {
    }
    return lines;
}

} // namespace platform::power
