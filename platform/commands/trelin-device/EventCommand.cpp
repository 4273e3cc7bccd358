// trelin-device event: sets a named event, as another component of the phone would
// (the 3D start notice "Qxv_LTK_D3D_Start_Notification", the restart handshake's
// "Qxv_A9_RESTART_START" and "Qxv_A9_RESTART_END"). As on the phone, an event that no
// program holds does not exist, and setting it reaches nobody: the command says so.
#include "platform/commands/trelin-device/CommandArguments.h"
#include "platform/commands/trelin-device/DeviceCommand.h"
#include "platform/process/NamedEvent.h"
#include "platform/text/Utf.h"

#include <cstdio>
#include <stdexcept>

namespace {

int Event(const std::vector<std::string> &args)
{
    trelin_device::ExpectCount(args, 1, 1, "event NAME");
    if (args[0].empty())
        throw std::invalid_argument("an event needs a name");
    const auto event = platform::process::NamedEvent::Open(platform::text::FromUtf8(args[0]));
    if (!event) {
        std::fprintf(stderr, "trelin-device event: no program holds \"%s\"; nothing was set\n", args[0].c_str());
        return 1;
    }
    if (!event->Set())
        throw std::runtime_error("the event could not be set");
    return 0;
}

} // namespace

TRELIN_DEVICE_COMMAND("event", "NAME  set a named event that a program holds", Event);
