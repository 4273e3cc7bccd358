#pragma once
// The test's device root made ready for the home screen: the bundled device content
// (the registry seed with the home screen's items, the shell item's logo), seeded
// before anything of the test opens the registry, and links in "\Windows" to the
// programs and libraries the test wants there, as trelin-today-host links the
// deliverables.
#include "platform/fs/DeviceRoot.h"
#include "platform/today/Deliverables.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

using HomeScreenLinks = std::vector<std::pair<std::u16string, std::string>>;

// False when the content or a link could not be put in place.
inline bool PrepareHomeScreenDevice(const HomeScreenLinks &links)
{
    const char *source = std::getenv("TRELIN_SOURCE_DIR");
    if (!source)
        return false;
    std::error_code error;
    std::filesystem::copy(std::filesystem::path(source) / "content" / "device", platform::fs::DeviceRoot(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing,
                          error);
    if (error)
        return false;
    for (const auto &[phonePath, hostFile] : links) {
        if (!platform::today::LinkIntoDevice(phonePath, hostFile))
            return false;
    }
    return true;
}

// This very test program, to stand in for another program (see FakeShell.h).
inline std::string ThisProgram()
{
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

} // namespace testsupport
