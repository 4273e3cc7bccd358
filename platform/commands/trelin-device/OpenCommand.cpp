// trelin-device open: opens a device path as a tap on the programs page does (a
// shortcut starts its target through the program table, a folder or document is
// opened) and says what happened. trelin-device icon: tells which icon the shell
// library gives a path.
#include "platform/commands/trelin-device/CommandArguments.h"
#include "platform/commands/trelin-device/DeviceCommand.h"
#include "platform/shell/DefaultIcons.h"
#include "platform/shell/FileInfo.h"
#include "platform/shell/ShellExecute.h"
#include "platform/text/Utf.h"

#include <cstdio>

namespace {

int Open(const std::vector<std::string> &args)
{
    trelin_device::ExpectCount(args, 1, 1, "open PATH");
    const std::u16string path = platform::text::FromUtf8(args[0]);
    int error = 0;
    const bool ok = platform::shell::ShellExecute(path, u"Open", u"", platform::shell::SW_SHOWNORMAL, &error);
    const auto log = platform::shell::ExecuteLog();
    const std::string opened = log.empty() ? args[0] : platform::text::ToUtf8(log.back().opened);
    if (!ok) {
        std::fprintf(stderr, "trelin-device open: %s cannot be opened (error %d)\n", opened.c_str(), error);
        return 1;
    }
    std::printf("%s %s\n", log.back().started ? "started" : "opened", opened.c_str());
    return 0;
}

int Icon(const std::vector<std::string> &args)
{
    trelin_device::ExpectCount(args, 1, 1, "icon PATH");
    platform::shell::FileInfo info;
    if (!platform::shell::GetFileInfo(platform::text::FromUtf8(args[0]), platform::shell::SHGFI_ICON, info)) {
        std::fprintf(stderr, "trelin-device icon: nothing at %s\n", args[0].c_str());
        return 1;
    }
    const char *kind = info.icon == platform::shell::DefaultProgramIcon()  ? "default program icon"
                       : info.icon == platform::shell::DefaultFolderIcon() ? "default folder icon"
                                                                           : "own icon";
    std::printf("%s, %d x %d\n", kind, info.icon->Width(), info.icon->Height());
    return 0;
}

} // namespace

TRELIN_DEVICE_COMMAND("open", "PATH  open a device path as a tap does: a shortcut starts its program", Open);
TRELIN_DEVICE_COMMAND("icon", "PATH  tell which icon the shell gives a device path", Icon);
