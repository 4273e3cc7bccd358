#pragma once
// The life of the shell process: the single-instance rule (a later start hands
// its command line to the running window and ends), the main window, the start
// of the Application, the loop, and the order of the tear-down.
#include "foundation/BString.h"
#include "shell/ScriptModules.h"

#include <memory>
#include <string>
#include <vector>

namespace Trelin {

class Application;
class MainWindow;

class ShellMain {
public:
    enum class StartResult { Started, HandedOver, Failed };

    // What a first instance makes and owns for its life: the application, and the
    // main window it is handed (which goes first).
    struct Process {
        Process();
        ~Process();
        Process(const Process &) = delete;
        Process &operator=(const Process &) = delete;
        // Ends the window, then the application (also when it is destroyed).
        void End();

        std::unique_ptr<Application> application;
        std::unique_ptr<MainWindow> mainWindow;
    };

    // Exit codes besides the loop's own.
    static constexpr int kExitFailedStart = 1;   // no window, or a runtime folder or lock that cannot be used
    static constexpr int kExitNotForwarded = 2;  // a later start's line was refused or nobody took it
    static constexpr int kExitUncaught = 3;

    // The process entry: "--help" prints the usage and ends with 0; otherwise runs
    // WinMain inside the crash guard (an exception that nothing caught is reported
    // and ends the process with kExitUncaught), then ends the main window and the
    // Application it made. Every script state of the shell gets the given modules.
    static int ProcessEntry(int argc, char **argv, const ScriptModules &modules);

    // 0 for a second instance that forwarded its command line; the loop's exit
    // code for the first; non-zero when the start failed. A first instance drops a
    // command line it would refuse (saying so) and starts on its home page; a later
    // one checks its line first and hands over nothing it would refuse.
    // A first instance leaves its application and main window in `process` (they
    // outlive the loop); the form without keeps them until it returns.
    static int WinMain(const Bstrlib::BString &commandLine, int showCommand, Process &process);
    static int WinMain(const Bstrlib::BString &commandLine, int showCommand);
    // Started: `process` holds the application made here and its main window, shown.
    static StartResult InitInstance(int showCommand, Process &process);
    // Failures are logged in the application's "trelinmain".
    static void RegisterHomeKey(const char16_t *className, Application &application);

    // One command line from the program's arguments, quoted so that the platform's
    // splitting gives the same arguments back.
    static Bstrlib::BString JoinArguments(const std::vector<std::string> &arguments);

    static constexpr const char16_t *kClassName = u"Trelin";
    static constexpr const char16_t *kWindowTitle = u"Start";
};

} // namespace Trelin
