// trelin-device operator-home libraries FOLDER: links our builds of the radio interface
// library and the ticker libraries (libril.so, libvarnodcddll.so,
// libmProRssInterface.so, in FOLDER) into the device's \Windows folder, where the
// operator home page loads them. A library that is missing is named, what is
// there is linked all the same, and the command then ends with status 1.
#include "platform/commands/trelin-device/CommandArguments.h"
#include "platform/commands/trelin-device/DeviceCommand.h"
#include "platform/today/Deliverables.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace {

struct HomeLibrary {
    const char *file;
    const char *without;  // what the page does without it
};

constexpr HomeLibrary kHomeLibraries[] = {
    {"libril.so", "the operator logo cannot read the SIM"},
    {"libvarnodcddll.so", "the ticker strip says it has no news"},
    {"libmProRssInterface.so", "the vendor's ticker reader has no library"},
};

int OperatorHomeLibraries(const std::vector<std::string> &args)
{
    trelin_device::ExpectCount(args, 2, 2, "operator-home libraries FOLDER");
    if (args[0] != "libraries")
        throw std::invalid_argument("expected libraries FOLDER, not \"" + args[0] + "\"");
    const std::filesystem::path folder = std::filesystem::absolute(args[1]);
    int missing = 0;
    for (const HomeLibrary &library : kHomeLibraries) {
        const std::string file = (folder / library.file).string();
        if (access(file.c_str(), R_OK) != 0) {
            std::fprintf(stderr, "trelin-device: no %s: %s\n", file.c_str(), library.without);
            ++missing;
            continue;
        }
        const std::string name(library.file);
        if (!platform::today::LinkIntoDevice(u"\\Windows\\" + std::u16string(name.begin(), name.end()), file))
            throw std::runtime_error("could not link " + name + " into the device");
    }
    return missing == 0 ? 0 : 1;
}

} // namespace

TRELIN_DEVICE_COMMAND("operator-home",
                      "libraries FOLDER  the radio and ticker libraries of the operator home page",
                      OperatorHomeLibraries);
