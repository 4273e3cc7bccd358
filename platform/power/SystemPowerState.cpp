#include "platform/power/SystemPowerState.h"

#include "platform/fs/HostFile.h"
#include "platform/fs/ReplacementFile.h"
#include "platform/power/PowerRecord.h"
#include "platform/fs/RuntimeFolder.h"
#include "platform/text/Utf.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform::power {
namespace {

constexpr std::string_view kStateFile = "state/power-state";

std::string StatePath()
{
    return platform::fs::RuntimePath(kStateFile);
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
    std::string folder;
    try {
        StatePath(); // makes its folder
        folder = platform::fs::RuntimeFolder();
    } catch (...) {
        return false;
    }
    // Written aside and renamed into place, so no reader sees half a name.
    const std::string text = platform::text::ToUtf8(name) + "\n";
    platform::fs::ReplacementFile file;
    if (!file.CreateBelow(folder, kStateFile) || !file.Write(text.data(), text.size()) || !file.Commit())
        return false;
    AppendPowerRecord("state " + platform::text::ToUtf8(name));
    return true;
}

} // namespace platform::power
