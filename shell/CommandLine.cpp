/*
 * Turns a line of shell options into calls on the application and its navigation, and can also
 * judge such a line or print its help without acting. One option table serves all of these: built
 * with an application its notifiers act, built with null they do nothing. A line is split into
 * words, parsed and stored as a whole, and only then do the notifiers run, followed by the options
 * without a value. A test line from the registry joins the same path once it proves new and the
 * registry's permissions pass.
 */
#include "shell/CommandLine.h"

#include "platform/fs/DeviceRoot.h"
#include "platform/process/Program.h"
#include "platform/registry/RegistryApi.h"
#include "platform/text/Utf.h"
#include "services/common/LogLine.h"
#include "shell/Application.h"
#include "shell/Navigation.h"

#include <boost/program_options.hpp>

#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace Trelin {

using Bstrlib::BString;
namespace po = boost::program_options;

namespace {

// The last test line that got past the permission check. An empty registry value leaves it alone,
// so the same text put back after an empty one still counts as seen.
BString g_lastTestCommandLine;

// A null application gives a table that only describes and validates, which is why every notifier
// tests the pointer first. The notifiers keep the bare pointer, so the table must not outlive the
// application.
po::options_description Options(Application *application, bool withHelp = false)
{
    auto log = [application](const std::u16string &text) {
        if (application)
            LogLine::Write(application->GetScopedLog(BString(u"trelinmain")), 3, text);
    };
    // Refusals of the safe forms are reported and the rest of the line goes on.
    auto guarded = [log](auto action) {
        // Both captures are copies because the notifier runs from po::notify, after Options has
        // returned, when references to its locals would dangle.
        return [log, action](const std::wstring &value) {
            try {
                action(value);
            } catch (const std::runtime_error &error) {
                log(platform::text::FromUtf8(error.what()));
            }
        };
    };

    po::options_description options("Allowed options", 80);
    // One option to an entry, as the parser lists them.
    // clang-format off
    options.add_options()
        ("switchtopage", po::wvalue<std::wstring>()->notifier([application](const std::wstring &page) {
             if (application && application->GetNavigation())
                 application->GetNavigation()->Navigate(lodrin::URL(BString(platform::text::FromWide(page))));
         }), "Navigate to the specified page")
        ("uimode", po::wvalue<std::wstring>()->notifier([application](const std::wstring &mode) {
             if (!application)
                 return;
             // The comparison ignores case, and a mode that matches neither name becomes Normal
             // instead of an error. Check repeats these names to warn about that fallback, so a
             // new mode has to be added in both places.
             const BString text = BString(platform::text::FromWide(mode));
             if (text.caselessEqual(BString(u"noframeworkui")))
                 application->SetUIMode(Application::NoFrameworkUI);
             else if (text.caselessEqual(BString(u"fullscreen")))
                 application->SetUIMode(Application::Fullscreen);
             else
                 application->SetUIMode(Application::Normal);
         }), "Switch UI modes. Valid values are 'Normal', 'NoFrameworkUI', and 'Fullscreen'")
        ("setrootpath", po::wvalue<std::wstring>()->notifier([application](const std::wstring &path) {
             if (application)
                 application->SetRootFolder(BString(platform::text::FromWide(path)));
         }), "Sets the root path where we will search for packages and page files")
        ("setting", po::wvalue<std::vector<std::wstring>>()->multitoken()->zero_tokens()->composing()->notifier(
             [application](const std::vector<std::wstring> &settings) {
                 if (!application)
                     return;
                 // Composing gathers repeated --setting options into this one list, and a bare
                 // --setting gives an empty list, for which the loop does nothing.
                 for (const std::wstring &setting : settings) {
                     // Only the first '=' separates name from value: size=a=b has it at index 4,
                     // giving the name size and the value a=b. An entry without '=' is skipped
                     // here without a message; Check is what reports it.
                     const std::size_t equals = setting.find(L'=');
                     if (equals == std::wstring::npos)
                         continue;
                     application->GetStore()->SetStringValue(
                         Services::Store::kMemoryProvider, BString(platform::text::FromWide(setting.substr(0, equals))),
                         BString(platform::text::FromWide(setting.substr(equals + 1))));
                 }
             }),
         "Set application settings, settingName=settingValue settingName2=settingValue2")
        ("enabletrace", "Enables tracing. Trace messages go to standard error, and also to the file "
                        "--settracefile names")
        ("disabletrace", "Disables tracing.")
        ("settracefile", po::wvalue<std::wstring>()->notifier(guarded([application](const std::wstring &path) {
             if (application)
                 application->SetTraceFile(BString(platform::text::FromWide(path)));
         })), "Sets the path of a file in which trace messages will be logged if enabled.")
        ("settracesocket", po::wvalue<std::wstring>()->notifier(guarded([application](const std::wstring &target) {
             if (application)
                 application->SetTraceSocket(BString(platform::text::FromWide(target)));
         })), "Sets the ip address and port to connect to to send trace messages.")
        ("back", "Navigates back on in the history stack.")
        ("close", "Closes Trelin.")
        ("home", "Navigates Trelin to its Home.")
        ("pushontohistory", po::wvalue<std::wstring>()->notifier([application](const std::wstring &page) {
             if (application && application->GetNavigation())
                 application->GetNavigation()->PushOntoHistory(lodrin::URL(BString(platform::text::FromWide(page))));
         }), "Adds history entry to the history stack")
        ("hide", po::wvalue<std::wstring>(), "Hides a trelin page")
        ("show", po::wvalue<std::wstring>(), "Shows a trelin page");
    // clang-format on
    // Only the program's own command line knows it: it never reaches a running shell.
    if (withHelp)
        options.add_options()("help", "Prints this text and exits.");
    return options;
}

// The list form of the boost parser skips no program name, so each word returned here is read as
// an option or as a value.
std::vector<std::wstring> SplitArguments(const BString &commandLine)
{
    std::vector<std::wstring> arguments;
    for (const std::u16string &argument :
         platform::process::SplitCommandLine(std::u16string_view(commandLine, size_t(commandLine.length()))))
        arguments.push_back(platform::text::ToWide(argument));
    return arguments;
}

std::u16string Quoted(const std::wstring &text)
{
    return u"'" + platform::text::FromWide(text) + u"'";
}

// Nobody but the registry's owner may write it (or the folder it lives in), so a
// value found there was written by this user.
bool RegistryIsPrivate()
{
    namespace fs = std::filesystem;
    constexpr fs::perms kOthersWrite = fs::perms::group_write | fs::perms::others_write;
    std::error_code error;
    const fs::path root(platform::fs::DeviceRoot());
    // Write access to the folder is enough to replace the file in it, so both are tested. A mode
    // of 0755 passes, while 0775 has the group write bit and fails. A status that cannot be read,
    // such as that of a missing file, also counts as not private.
    for (const fs::path &path : {root, root / "registry.db"}) {
        const fs::file_status status = fs::status(path, error);
        if (error || (status.permissions() & kOthersWrite) != fs::perms::none)
            return false;
    }
    return true;
}

} // namespace

std::string CommandLine::Describe()
{
    std::ostringstream out;
    out << Options(nullptr);
    return out.str();
}

std::string CommandLine::Usage()
{
    std::ostringstream out;
    out << "Usage: Trelin [options]\n"
           "Starts the shell on its home page, or hands the options to the shell that is\n"
           "already running. Pages are named as Trelin://group/name.page.\n\n"
        << Options(nullptr, true);
    return out.str();
}

// Parses with the same table as ProcessCommandLine but never calls po::notify, so nothing is acted
// on. It stops at the first refusal, so a refused review carries no warnings and leaves home and
// switchToPage false.
CommandLine::Review CommandLine::Check(const BString &commandLine, const PageCheck &pageExists, const PageHint &hint)
{
    Review review;
    po::options_description options = Options(nullptr);
    po::variables_map values;
    try {
        const po::wparsed_options parsed = po::wcommand_line_parser(SplitArguments(commandLine)).options(options).run();
        // The parser passes over words that belong to no option; a running shell
        // would drop them without a word.
        for (const auto &option : parsed.options) {
            // In "--home extra" the option takes no value, so extra arrives as an entry with an
            // empty key and is refused. After --setting the same word would be taken as one more
            // setting.
            if (option.string_key.empty()) {
                review.refusal = u"unexpected argument " +
                                 Quoted(option.original_tokens.empty() ? std::wstring() : option.original_tokens[0]);
                review.syntax = true;
                return review;
            }
        }
        // Storing can throw po::error too, for example when --uimode is given twice, so it has to
        // stay inside the try.
        po::store(parsed, values);
    } catch (const po::error &error) {
        review.refusal = platform::text::FromUtf8(error.what());
        review.syntax = true;
        return review;
    }

    for (const char *option : {"switchtopage", "pushontohistory"}) {
        if (!values.count(option))
            continue;
        const std::wstring &text = values[option].as<std::wstring>();
        const lodrin::URL url(BString(platform::text::FromWide(text)));
        // An empty pageExists skips the lookup, and so does a URL that IsShellCommand recognises.
        // On this refusal syntax stays false, since the line itself is well formed.
        if (pageExists && !Navigation::IsShellCommand(url) && !pageExists(url)) {
            review.refusal = u"--" + platform::text::FromUtf8(option) + u": there is no page " + Quoted(text);
            if (const std::u16string meant = hint ? hint(url) : std::u16string(); !meant.empty())
                review.refusal += u"; the page of that name is '" + meant + u"'";
            return review;
        }
    }
    // These are the names the uimode notifier compares, so "--uimode full" gives a warning and not
    // a refusal: the line still runs, in Normal.
    if (values.count("uimode")) {
        const std::wstring &mode = values["uimode"].as<std::wstring>();
        const BString text = BString(platform::text::FromWide(mode));
        if (!text.caselessEqual(BString(u"normal")) && !text.caselessEqual(BString(u"noframeworkui")) &&
            !text.caselessEqual(BString(u"fullscreen")))
            review.warnings.push_back(u"--uimode " + Quoted(mode) +
                                      u" is none of Normal, NoFrameworkUI and Fullscreen: Normal is used");
    }
    if (values.count("setting")) {
        for (const std::wstring &setting : values["setting"].as<std::vector<std::wstring>>())
            if (setting.find(L'=') == std::wstring::npos)
                review.warnings.push_back(u"--setting " + Quoted(setting) + u" has no '=' and is skipped");
    }
    review.home = values.count("home") != 0;
    review.switchToPage = values.count("switchtopage") != 0;
    return review;
}

void CommandLine::ProcessCommandLine(Application &application, const BString &commandLine)
{
    po::options_description options = Options(&application);
    po::variables_map values;
    try {
        // Parsing and storing finish before po::notify, so one bad option anywhere in the line
        // keeps all the others from acting.
        po::store(po::wcommand_line_parser(SplitArguments(commandLine)).options(options).run(), values);
    } catch (const po::error &error) {
        LogLine::Write(application.GetScopedLog(BString(u"trelinmain")), 3,
                       u"ProcessCommandLine refused the command line: " + platform::text::FromUtf8(error.what()));
        return;
    }
    // Boost keeps the values in a map ordered by option name, so the notifiers run in that order
    // and not as written: setrootpath acts before switchtopage wherever the two stand on the line.
    po::notify(values);

    // This follows the notifiers so that a trace file or socket named on the same line is set
    // before tracing is switched on. With both --enabletrace and --disabletrace the second test
    // wins and tracing ends off.
    if (values.count("enabletrace"))
        application.SetTracing(true);
    if (values.count("disabletrace"))
        application.SetTracing(false);
    if (values.count("back") && application.GetNavigation())
        application.GetNavigation()->NavigateBack();
    if (values.count("close"))
        application.SetCloseRequested(true);
    if (values.count("home") && application.GetNavigation())
        application.GetNavigation()->NavigateHome();
}

void CommandLine::OnTestCommandLineChanged(Application &application)
{
    std::vector<char16_t> buffer(100001, u'\0');
    if (platform::registry::GetString(platform::registry::HKEY_CURRENT_USER, kTestCommandLineKey,
                                      kTestCommandLineValue, buffer.data(), std::uint32_t(buffer.size())) !=
        platform::registry::ERROR_SUCCESS)
        return;
    const BString text(buffer.data());
    if (text.length() == 0 || text == g_lastTestCommandLine)
        return;
    // A line refused here is not remembered, so the same text is tried again at the next call and
    // runs once the permissions are tightened.
    if (!RegistryIsPrivate()) {
        LogLine::Write(application.GetScopedLog(BString(u"trelinmain")), 3,
                       u"The test command line is ignored: others may write the registry");
        return;
    }
    // Remembered before it runs, so a further call made while the line is being processed finds
    // the same text and returns.
    g_lastTestCommandLine = text;
    ProcessCommandLine(application, text);
}

const BString &CommandLine::GetLastTestCommandLine() { return g_lastTestCommandLine; }

} // namespace Trelin
