// trelin-device install BUILD-FOLDER: puts the build's programs where the phone keeps
// them, links in the device root's "\Windows" ("\Windows\Sonorel_eng.exe" to the
// music engine, "\Windows\Pictrove.exe" to the album's indexer, ...), as the home
// screen does when it starts; for a shell started without it.
#include "platform/commands/trelin-device/CommandArguments.h"
#include "platform/commands/trelin-device/DeviceCommand.h"
#include "platform/text/Utf.h"
#include "platform/today/Deliverables.h"

#include <cstdio>
#include <stdexcept>

namespace {

int Install(const std::vector<std::string> &args)
{
    trelin_device::ExpectCount(args, 1, 1, "install BUILD-FOLDER");
    const std::vector<std::u16string> linked = platform::today::LinkDeliverables(args[0]);
    if (linked.empty())
        throw std::runtime_error("the folder holds none of the system's programs: " + args[0]);
    for (const std::u16string &path : linked)
        std::printf("%s\n", platform::text::ToUtf8(path).c_str());
    return 0;
}

} // namespace

TRELIN_DEVICE_COMMAND("install", "BUILD-FOLDER  link the build's programs into the device's \\Windows", Install);
