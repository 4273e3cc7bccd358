// trelin-device ambrel: the operator edition's outside libraries on the emulated
// device. "libraries FOLDER" links our builds of them (libAmbrelDownloads.so,
// libnbAmbrelPhotoAPI.so, in FOLDER) into the device's \Windows folder, where the
// shell loads them; "fail downloads|photos on|off" makes one of them fail every call.
#include "platform/commands/trelin-device/CommandArguments.h"
#include "platform/commands/trelin-device/DeviceCommand.h"
#include "platform/registry/DeviceRegistry.h"
#include "platform/today/Deliverables.h"

#include <unistd.h>

#include <stdexcept>

namespace {

int Ambrel(const std::vector<std::string> &args)
{
    trelin_device::ExpectCount(args, 2, 3, "ambrel libraries FOLDER | fail downloads|photos on|off");
    if (args[0] == "libraries" && args.size() == 2) {
        for (const char *name : {"libAmbrelDownloads.so", "libnbAmbrelPhotoAPI.so"}) {
            const std::string file = args[1] + "/" + name;
            if (access(file.c_str(), R_OK) != 0)
                throw std::runtime_error("no " + file);
            const std::u16string phonePath = u"\\Windows\\" + std::u16string(name, name + std::char_traits<char>::length(name));
            if (!platform::today::LinkIntoDevice(phonePath, file))
                throw std::runtime_error(std::string("could not link ") + name + " into the device");
        }
        return 0;
    }
    if (args[0] == "fail" && args.size() == 3) {
        const char16_t *value = args[1] == "downloads" ? u"AmbrelDownloadsFails"
                                : args[1] == "photos"  ? u"AmbrelPhotosFails"
                                                       : nullptr;
        if (!value)
            throw std::invalid_argument("expected downloads or photos, not \"" + args[1] + "\"");
        const bool fail = trelin_device::ParseSwitch(args[2], "on", "off");
        if (!platform::registry::WriteDword(platform::registry::HKEY_LOCAL_MACHINE, platform::registry::kEmulationKey, value,
                                         fail ? 1 : 0))
            throw std::runtime_error("the switch could not be written to the registry");
        return 0;
    }
    throw std::invalid_argument("expected libraries FOLDER or fail downloads|photos on|off");
}

} // namespace

TRELIN_DEVICE_COMMAND("ambrel", "libraries FOLDER | fail downloads|photos on|off  the operator's libraries",
                      Ambrel);
