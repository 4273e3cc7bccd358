#include "platform/power/SystemPowerState.h"

#include "platform/power/PowerRecord.h"
#include "platform/process/RuntimeFolder.h"
#include "platform/text/Utf.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform::power {
namespace {

std::string StatePath()
{
    return platform::process::RuntimePath("state/power-state");
}

} // namespace

bool GetSystemPowerState(std::u16string &name)
{
    name.clear();
    std::string path;
    try {
        path = StatePath();
    } catch (...) {
        return false;
    }
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT)
            return false;
        name = kPowerStateOn;
        return true;
    }
    // A name longer than the power manager hands out is not one of its names.
    char text[kMaxPowerStateName * 3 + 2];
    const ssize_t got = read(fd, text, sizeof text);
    close(fd);
    if (got < 0)
        return false;
    std::u16string read = platform::text::FromUtf8(std::string_view(text, size_t(got)));
    while (!read.empty() && (read.back() == u'\n' || read.back() == u'\r'))
        read.pop_back();
    if (read.empty() || read.size() > kMaxPowerStateName)
        return false;
    name = std::move(read);
    return true;
}

bool SetSystemPowerState(std::u16string_view name)
{
    if (name.empty() || name.size() > kMaxPowerStateName || name.find_first_of(u"\r\n") != std::u16string_view::npos)
        return false;
    std::string path;
    try {
        path = StatePath();
    } catch (...) {
        return false;
    }
    const std::string text = platform::text::ToUtf8(name) + "\n";
    const std::string temporary = path + "." + std::to_string(getpid());
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool written = write(fd, text.data(), text.size()) == ssize_t(text.size());
    close(fd);
    if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    AppendPowerRecord("state " + platform::text::ToUtf8(name));
    return true;
}

} // namespace platform::power
