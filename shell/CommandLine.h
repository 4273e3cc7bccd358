#pragma once
// The shell's command line: its own, those that later starts forward to the
// running window and the test command line in the registry all go through
// ProcessCommandLine, which parses the options and then acts on them.
#include "foundation/BString.h"

#include <string>

namespace Trelin {

class Application;

class CommandLine {
public:
    // Parses and acts. A command line the option parser refuses (unknown option,
    // missing value, ambiguous abbreviation) is logged in "trelinmain" and does
    // nothing; the shell goes on.
    static void ProcessCommandLine(const Bstrlib::BString &commandLine);
    static void ProcessCommandLine(Application &application, const Bstrlib::BString &commandLine);

    // The options' help, as the parser describes them.
    static std::string Describe();

    // The registry value the tests steer the shell with.
    static constexpr const char16_t *kTestCommandLineKey = u"Software\\Qxv";
    static constexpr const char16_t *kTestCommandLineValue = u"TrelinTestCommandLine";
    // Reads the test command line and runs it when it is new. Only a registry that
    // nobody but its owner may write is listened to.
    static void OnTestCommandLineChanged(Application &application);
    static const Bstrlib::BString &GetLastTestCommandLine();
};

} // namespace Trelin
