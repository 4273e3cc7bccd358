// trelin-device weather: where the weather pages fetch forecasts from, the persistent
// setting "Weather.ServerURLOverride" (an address with one %ls for the city's code).
// The shell reads it when its weather service is made, so a page opened afterwards
// uses the new address.
#include "platform/commands/trelin-device/CommandArguments.h"
#include "platform/commands/trelin-device/DeviceCommand.h"
#include "platform/registry/RegistryApi.h"
#include "platform/text/Utf.h"

#include <cstdio>
#include <stdexcept>

namespace {

constexpr char16_t kSettingsKey[] = u"Software\\Qxv\\Trelin";
constexpr char16_t kServer[] = u"Weather.ServerURLOverride";

int Weather(const std::vector<std::string> &args)
{
    namespace registry = platform::registry;
    trelin_device::ExpectCount(args, 1, 2, "weather server [URL|default]");
    if (args[0] != "server")
        throw std::invalid_argument("expected server, not \"" + args[0] + "\"");
    if (args.size() == 1) {
        char16_t buffer[1024] = {};
        const bool set = registry::GetString(registry::HKEY_CURRENT_USER, kSettingsKey, kServer, buffer,
                                             sizeof buffer / sizeof buffer[0]) == registry::ERROR_SUCCESS &&
                         buffer[0];
        std::printf("%s\n", set ? platform::text::ToUtf8(buffer).c_str() : "default");
        return 0;
    }
    // The service itself refuses an address without exactly one %ls; an empty one is the default.
    const std::u16string url = args[1] == "default" ? std::u16string() : platform::text::FromUtf8(args[1]);
    if (registry::SetString(registry::HKEY_CURRENT_USER, kSettingsKey, kServer, url) != registry::ERROR_SUCCESS)
        throw std::runtime_error("the weather server setting could not be written to the registry");
    return 0;
}

} // namespace

TRELIN_DEVICE_COMMAND("weather", "server [URL|default]  the address forecasts are fetched from (one %ls for the city's code)",
                      Weather);
