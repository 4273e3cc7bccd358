#include "platform/power/SystemPowerState.h"

#include "platform/fs/HostFile.h"
#include "platform/power/PowerRecord.h"
#include "platform/fs/RuntimeFolder.h"
#include "platform/text/Utf.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform::power {
namespace {

std::string StatePath()
{
    return platform::fs::RuntimePath("state/power-state");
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
    // A name longer than the power manager hands out is not one of its names.
    std::string text;
    switch (platform::fs::ReadFileStart(path, kMaxPowerStateName * 3 + 2, text)) {
    case platform::fs::FileRefusal::None: break;
    case platform::fs::FileRefusal::Missing: name = kPowerStateOn; return true;
    default: return false; // a FIFO there must not hang whoever asks
    }
    std::u16string read = platform::text::FromUtf8(text);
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
    const std::string temporaryName = "state/power-state." + std::to_string(getpid());
    const std::string temporary = path + "." + std::to_string(getpid());
    int fd;
    try {
        // Never through a link planted under the temporary name.
        const platform::fs::OpenOptions options{platform::fs::OpenAccess::Write, true, true, false, 0600};
        fd = platform::fs::OpenRuntimeFile(temporaryName, options);
    } catch (...) {
        return false;
    }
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
