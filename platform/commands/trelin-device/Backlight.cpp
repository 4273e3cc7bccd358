// trelin-device backlight: switches the screen's backlight, as the phone's power
// manager would when the user idles or presses the power key. A running shell hears
// of it through its power-notification queue.
#include "platform/commands/trelin-device/DeviceCommand.h"
#include "platform/power/DevicePower.h"

#include <cstdio>
#include <stdexcept>

namespace {

int Backlight(const std::vector<std::string> &args)
{
    namespace power = platform::power;
    if (args.empty()) {
        std::printf("%s\n", power::IsBacklightOn() ? "on" : "off");
        return 0;
    }
    if (args.size() != 1)
        throw std::runtime_error("expected one argument, \"on\" or \"off\"");
    if (args[0] != "on" && args[0] != "off")
        throw std::runtime_error("expected \"on\" or \"off\", got \"" + args[0] + "\"");
    if (!power::SetBacklight(args[0] == "on"))
        throw std::runtime_error("the backlight state could not be stored in the runtime folder");
    return 0;
}

} // namespace

TRELIN_DEVICE_COMMAND("backlight", "[on|off]  switch the backlight (no argument: print its state)", Backlight);
