#pragma once
// The life of the shell process: the single-instance rule (a later start hands
// its command line to the running window and ends), the main window, the start
// of the Application, the loop, and the order of the tear-down.
#include "foundation/BString.h"

#include <string>
#include <vector>

namespace Trelin {

class ShellMain {
public:
    enum class StartResult { Started, HandedOver, Failed };

    // Exit codes besides the loop's own.
    static constexpr int kExitFailedStart = 1;
    static constexpr int kExitNotForwarded = 2;
    static constexpr int kExitUncaught = 3;

    // The process entry: runs WinMain inside the crash guard (an exception that
    // nothing caught is reported and ends the process with kExitUncaught), then
    // deletes the Application.
    static int ProcessEntry(int argc, char **argv);

    // 0 for a second instance that forwarded its command line; the loop's exit
    // code for the first; non-zero when the start failed.
    static int WinMain(const Bstrlib::BString &commandLine, int showCommand);
    static StartResult InitInstance(int showCommand);
    static void RegisterHomeKey(const char16_t *className);

    // One command line from the program's arguments, quoted so that the platform's
    // splitting gives the same arguments back.
    static Bstrlib::BString JoinArguments(const std::vector<std::string> &arguments);

    static constexpr const char16_t *kClassName = u"Trelin";
    static constexpr const char16_t *kWindowTitle = u"Start";
};

} // namespace Trelin
