#pragma once
// The shell's command line: its own, those that later starts forward to the
// running window and the test command line in the registry all go through
// ProcessCommandLine, which parses the options and then acts on them.
#include "foundation/BString.h"
#include "tavra/include/URL.h"

#include <functional>
#include <string>
#include <vector>

namespace Trelin {

class Application;

class CommandLine {
public:
    // Parses and acts. A command line the option parser refuses (unknown option,
    // missing value, ambiguous abbreviation) is logged in "trelinmain" and does
    // nothing; the shell goes on.
    static void ProcessCommandLine(Application &application, const Bstrlib::BString &commandLine);

    // The options' help, as the parser describes them.
    static std::string Describe();
    // What a person reads for --help, or after a command line that was refused.
    static std::string Usage();

    // What a command line would do, found out before it runs.
    struct Review {
        // Why it would not run (unknown option, missing value, an argument that is
        // no option's value, a page that is not there); empty when it would.
        std::u16string refusal;
        // The refusal is about how the line is written: the usage helps.
        bool syntax = false;
        // Values an option takes as something else than they say.
        std::vector<std::u16string> warnings;
        bool home = false;
        bool switchToPage = false;
    };
    // Whether the navigation would show the page a URL names; empty skips the check.
    using PageCheck = std::function<bool(const lodrin::URL &)>;
    // The address a person most likely meant by a page that is not there (the page
    // of that name in its group); empty when there is none to name.
    using PageHint = std::function<std::u16string(const lodrin::URL &)>;
    static Review Check(const Bstrlib::BString &commandLine, const PageCheck &pageExists, const PageHint &hint = {});

    // The registry value the tests steer the shell with.
    static constexpr const char16_t *kTestCommandLineKey = u"Software\\Qxv";
    static constexpr const char16_t *kTestCommandLineValue = u"TrelinTestCommandLine";
    // Reads the test command line and runs it when it is new. Only a registry that
    // nobody but its owner may write is listened to.
    static void OnTestCommandLineChanged(Application &application);
    static const Bstrlib::BString &GetLastTestCommandLine();
};

} // namespace Trelin
