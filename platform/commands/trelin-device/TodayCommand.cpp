// trelin-device today: switches the shell's item on the home screen on or off, as the
// phone's home-screen settings do. A running home screen hears of it at once: an item
// switched off loses its window and its library, which closes the shell.
#include "platform/commands/trelin-device/CommandArguments.h"
#include "platform/commands/trelin-device/DeviceCommand.h"
#include "platform/registry/RegistryApi.h"

#include <cstdio>
#include <stdexcept>

namespace {

constexpr char16_t kItemKey[] = u"Software\\Microsoft\\Today\\Items\\Glidex 3D";

int Today(const std::vector<std::string> &args)
{
    namespace registry = platform::registry;
    trelin_device::ExpectCount(args, 0, 1, "today [enable|disable]");
    if (args.empty()) {
        uint32_t enabled = 1;
        registry::GetDWORD(registry::HKEY_LOCAL_MACHINE, kItemKey, u"Enabled", enabled);
        std::printf("%s\n", enabled ? "enabled" : "disabled");
        return 0;
    }
    const bool enable = trelin_device::ParseSwitch(args[0], "enable", "disable");
    if (registry::SetDWORD(registry::HKEY_LOCAL_MACHINE, kItemKey, u"Enabled", enable ? 1 : 0) !=
        registry::ERROR_SUCCESS)
        throw std::runtime_error("the item's setting could not be written to the registry");
    return 0;
}

} // namespace

TRELIN_DEVICE_COMMAND("today", "[enable|disable]  switch the shell's home-screen item on or off", Today);
