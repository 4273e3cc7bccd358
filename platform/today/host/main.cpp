// trelin-today-host: the phone's home screen on the display. It puts the system's
// programs where the phone keeps them (links in the device root's "\Windows" to the
// programs built beside this one), brings the emulated device up, runs the
// scheduler's timer and shows the home screen's items, among them the shell's item,
// which starts the shell.
#include "platform/debug/DebugOutput.h"
#include "platform/fs/CePath.h"
#include "platform/fs/RuntimeFolder.h"
#include "platform/sanitizer/LibrariesStayLoaded.h"
#include "platform/text/Utf.h"
#include "platform/today/Deliverables.h"
#include "platform/today/TodayHost.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {

std::string OwnFolder()
{
    char path[PATH_MAX];
    const ssize_t got = readlink("/proc/self/exe", path, sizeof path - 1);
    if (got <= 0)
        return ".";
    std::string folder(path, size_t(got));
    return folder.substr(0, folder.rfind('/'));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf("usage: trelin-today-host\n"
                    "Shows the phone's home screen on $DISPLAY with the device root of TRELIN_DEVICE_ROOT;\n"
                    "its item for the shell starts Trelin and starts it again when it ends.\n");
        return 0;
    }
    // The items, the shell and every program they start meet in the runtime folder:
    // one that cannot carry them ends the start here, saying why as the shell does,
    // rather than leaving a home screen whose item never gets a window.
    try {
        platform::fs::RequireSocketRoom();
        platform::fs::RuntimeFolder();
    } catch (const std::runtime_error &error) {
        std::fprintf(stderr, "trelin-today-host: cannot use the runtime folder: %s\n", error.what());
        return 1;
    }
    platform::fs::SetModulePath(u"\\Windows\\shell32.exe");
    for (const std::u16string &linked : platform::today::LinkDeliverables(OwnFolder()))
        platform::debug::Write(u"[today-host] " + linked + u" is in place\n");

    platform::today::HostOptions options;
    options.onScreen = true;
    options.runScheduler = true;
    platform::today::TodayHost host(options);
    std::string error;
    if (!host.Start(&error)) {
        std::fprintf(stderr, "trelin-today-host: %s\n", error.c_str());
        return 1;
    }
    return host.Run();
}
