// The command line's options and their effects, refused command lines, the
// trace targets a command line may choose, and the test command line.
#include "shell/CommandLine.h"

#include "platform/fs/CePath.h"
#include "platform/process/Program.h"
#include "platform/registry/RegistryApi.h"
#include "services/common/LogLine.h"
#include "shell/Application.h"
#include "shell/ShellMain.h"
#include "tests/support/LogCollector.h"
#include "tests/support/Narrow.h"
#include "tests/support/TempDeviceRoot.h"

#include <gtest/gtest.h>

#include <memory>

#include <filesystem>
#include <string>
#include <vector>

using Bstrlib::BString;
using Trelin::Application;
using Trelin::CommandLine;
using Trelin::Services::Store;

namespace {

using testsupport::Narrow;

// Runs command lines against a freshly built application on a temporary device root, then reads
// the effects back from the application's getters, its memory store, the trace files and the
// collected log lines. Each fixture test has its own application and collector, so several Run
// calls inside one test build on each other's state. The tests outside the fixture need no
// application: they join and split argument lists, judge lines with Check and a made-up page
// lookup, and search the usage text.
class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The listener can only be added once the application exists, so lines logged by the
        // constructor are not collected.
        owned = std::make_unique<Application>();
        application = owned.get();
        application->GetLogManager().AddListener(&log, 0, BString());
    }
    void TearDown() override
    {
        // Taken off before the application is destroyed, while the log manager that knows the
        // listener still exists.
        application->GetLogManager().RemoveListener(&log);
        owned.reset();
    }
    void Run(const char16_t *line) { CommandLine::ProcessCommandLine(*application, BString(line)); }
    // A name that was never set is expected to read as an empty string, which the tests use to
    // show that nothing was stored.
    BString Memory(const char16_t *name) { return application->GetStore()->GetStringValue(Store::kMemoryProvider, BString(name)); }

    // Members are destroyed in reverse order, so the device root and the collector outlive the
    // application that uses them.
    testsupport::TempDeviceRoot device{testsupport::TempDeviceRoot::Use::Device};
    testsupport::LogCollector log;
    std::unique_ptr<Application> owned;
    // Borrowed from owned; valid from SetUp until TearDown resets owned.
    Application *application = nullptr;
};

TEST_F(CommandLineTest, SettingsGoToTheMemoryStore)
{
    // One --setting takes every value up to the next option, and each value splits at its first
    // '=', so c=x=y stores x=y under c. In --setting=d=4 the first '=' ends the option name and
    // leaves d=4 as the value. An entry without '=' stores nothing readable and does not stop the
    // ones after it.
    Run(u"--setting a=1 b=2 novalue c=x=y --setting=d=4");
    EXPECT_EQ(Memory(u"a"), BString(u"1"));
    EXPECT_EQ(Memory(u"b"), BString(u"2"));
    EXPECT_EQ(Memory(u"c"), BString(u"x=y"));
    EXPECT_EQ(Memory(u"d"), BString(u"4"));
    EXPECT_EQ(Memory(u"novalue"), BString());
    // The quotes keep the space inside one value and are not stored themselves.
    Run(u"--setting \"title=Two words\"");
    EXPECT_EQ(Memory(u"title"), BString(u"Two words"));
}

TEST_F(CommandLineTest, UiModesAndAbbreviations)
{
    struct Case {
        const char16_t *line;
        int mode;
    };
    // Order matters, because all rows run on the same application. The row before the last leaves
    // Fullscreen, so Normal after "sideways" shows that an unknown mode sets Normal rather than
    // keeping the mode in force.
    const Case cases[] = {
        {u"--uimode FULLSCREEN", Application::Fullscreen}, {u"--uimode=noframeworkui", Application::NoFrameworkUI},
        {u"--uimode Normal", Application::Normal},         {u"--uim Fullscreen", Application::Fullscreen},
        {u"--uimode sideways", Application::Normal},
    };
    for (const Case &c : cases) {
        Run(c.line);
        EXPECT_EQ(application->GetUIMode(), c.mode);
    }
}

TEST_F(CommandLineTest, RefusedCommandLinesAreLoggedAndChangeNothing)
{
    // Where a=1 comes first, it would already be stored if options ran as they were read; the
    // whole line has to parse before any of it acts. --set is ambiguous because --setting,
    // --setrootpath, --settracefile and --settracesocket all begin with it.
    const char16_t *refused[] = {
        u"--setting a=1 --frobnicate",  // unknown option
        u"--setting a=1 --switchtopage", // missing value
        u"--set a=1",                    // ambiguous abbreviation
    };
    for (const char16_t *line : refused) {
        // Without this, the message of the previous line would satisfy the check for this one.
        log.Clear();
        EXPECT_NO_THROW(Run(line));
        EXPECT_TRUE(log.HasLineStartingWith("trelinmain:3: ProcessCommandLine refused the command line: "));
        EXPECT_EQ(Memory(u"a"), BString());
    }
}

TEST_F(CommandLineTest, FlagsActAfterTheValuedOptions)
{
    // With both flags on one line, tracing ends off. The next line turns it on alone, which shows
    // that --enabletrace does work and was overruled here.
    Run(u"--enabletrace --disabletrace");
    EXPECT_FALSE(application->GetTracing());
    Run(u"--enabletrace");
    EXPECT_TRUE(application->GetTracing());
    // Only the root folder and the missing close request are checked; the page options, --back and
    // --home just have to run without an exception.
    Run(u"--hide Trelin://Home --show Trelin://Home --setrootpath \\Storage\\ --back --home");
    EXPECT_EQ(application->GetRootFolder(), BString(u"\\Storage\\"));
    EXPECT_FALSE(application->GetCloseRequested());
    Run(u"--close");
    EXPECT_TRUE(application->GetCloseRequested());
}

TEST_F(CommandLineTest, TraceFilesGoIntoTheLogFolderOnly)
{
    Run(u"--enabletrace --settracefile run.txt");
    Trelin::LogLine::Write(application->GetScopedLog(BString(u"test")), 1, u"into the file");
    // HostPath turns the device path into one that std::filesystem can look up. The bare name
    // run.txt is expected inside \QxvLog.
    const std::string file = platform::fs::HostPath(u"\\QxvLog\\run.txt");
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_GT(std::filesystem::file_size(file), 0u) << "the trace reaches the file";

    log.Clear();
    // This refusal comes from SetTraceFile while the line is already running, not from parsing, so
    // unlike a refused command line it drops only its own option.
    Run(u"--settracefile \\Windows\\trelin.xml --setting after=yes");
    EXPECT_FALSE(std::filesystem::exists(platform::fs::HostPath(u"\\Windows\\trelin.xml")));
    EXPECT_TRUE(log.HasLineStartingWith("trelinmain:3: Application::SetTraceFile the trace file must lie inside \\QxvLog"));
    EXPECT_EQ(Memory(u"after"), BString(u"yes")) << "the rest of the line still runs";

    // Taken relative to \QxvLog, this name climbs out to \Windows\x.txt, the path checked below.
    Run(u"--settracefile ..\\Windows\\x.txt");
    EXPECT_FALSE(std::filesystem::exists(platform::fs::HostPath(u"\\Windows\\x.txt")));
}

TEST_F(CommandLineTest, TheTraceSocketIsRefusedOffThisMachine)
{
    Run(u"--settracesocket 192.168.1.5:9000");
    EXPECT_TRUE(log.HasLineStartingWith("trelinmain:3: Application::SetTraceSocket only a loopback address is accepted"));
    log.Clear();
    Run(u"--settracesocket 127.0.0.1:9000");
    // Checks only that no error was logged for the loopback address, not that a connection was
    // made.
    EXPECT_FALSE(log.HasLineStartingWith("trelinmain:3:"));
}

TEST_F(CommandLineTest, TheTestCommandLineRunsOncePerNewText)
{
    // ASSERT_EQ needs a function that returns void, and its failure leaves only this lambda, not
    // the test.
    auto write = [](const char16_t *text) {
        ASSERT_EQ(platform::registry::SetString(platform::registry::HKEY_CURRENT_USER, u"Software\\Qxv",
                                                u"TrelinTestCommandLine", text),
                  platform::registry::ERROR_SUCCESS);
    };
    write(u"--uimode Fullscreen");
    CommandLine::OnTestCommandLineChanged(*application);
    EXPECT_EQ(application->GetUIMode(), Application::Fullscreen);
    // Put back by hand, so that a second run of the same text would show as Fullscreen again.
    application->SetUIMode(Application::Normal);
    CommandLine::OnTestCommandLineChanged(*application);
    EXPECT_EQ(application->GetUIMode(), Application::Normal) << "the same text runs once";
    write(u"");
    CommandLine::OnTestCommandLineChanged(*application);
    write(u"--uimode NoFrameworkUI");
    CommandLine::OnTestCommandLineChanged(*application);
    EXPECT_EQ(application->GetUIMode(), Application::NoFrameworkUI);
}

TEST_F(CommandLineTest, TheTestCommandLineIsIgnoredWhenOthersMayWriteTheRegistry)
{
    platform::registry::SetString(platform::registry::HKEY_CURRENT_USER, u"Software\\Qxv", u"TrelinTestCommandLine",
                                  u"--uimode Fullscreen");
    // The file must exist by now, since permissions throws on a missing path. Adding the bits
    // keeps the owner's own access as it was.
    std::filesystem::permissions(device.Path() + "/registry.db", std::filesystem::perms::group_write |
                                                                       std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::add);
    CommandLine::OnTestCommandLineChanged(*application);
    EXPECT_EQ(application->GetUIMode(), Application::Normal);
    // A fresh application is in Normal mode anyway, so this line is what tells an ignored text
    // from one that was never noticed.
    EXPECT_TRUE(log.HasLineStartingWith("trelinmain:3: The test command line is ignored"));
}

TEST(ShellMainTest, ArgumentsSurviveJoiningAndSplitting)
{
    // The empty list must not come back as one empty argument, while the "" in the last row must
    // survive as an argument of its own. That row also mixes quotes with backslashes in the
    // middle, at the end and before a quote.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--home"},
        {"--switchtopage", "Trelin://Home\\Page Two"},
        {"--setting", "quote=a\"b", "", "tail\\", "back\\\\slash", "mixed \\\"x\\"},
    };
    for (const std::vector<std::string> &arguments : cases) {
        const BString line = Trelin::ShellMain::JoinArguments(arguments);
        const auto split = platform::process::SplitCommandLine(std::u16string_view(line, size_t(line.length())));
        std::vector<std::string> back;
        // Narrowing each unit to char loses nothing, as the arguments are all ASCII.
        for (const std::u16string &part : split)
            back.push_back(std::string(part.begin(), part.end()));
        EXPECT_EQ(back, arguments) << Narrow(line);
    }
}

// A line is judged before it runs: what would be refused, what is taken as
// something else than it says, and whether it navigates by itself.
TEST(CommandLineCheckTest, RefusalsWarningsAndNavigation)
{
    // The configuration has this page only.
    const CommandLine::PageCheck pages = [](const lodrin::URL &url) {
        return url.ToString().find(u"display.page") >= 0;
    };
    struct Case {
        const char16_t *line;
        const char *refusal; // a part of it; empty: accepted
        // True when the line cannot be parsed, false when it parses but names a page that does not
        // exist.
        bool syntax;
        bool home, switchToPage;
        std::size_t warnings;
    };
    // The shell.page row is accepted although the lookup does not know that page, and --hide and
    // --show may name an unknown page without even a warning. The row with two warnings earns one
    // for the mode Weird and one for novalue.
    const Case cases[] = {
        {u"", "", false, false, false, 0},
        {u"--home", "", false, true, false, 0},
        {u"--hom --back", "", false, true, false, 0},
        {u"--switchtopage Trelin://settings/display.page --home", "", false, true, true, 0},
        {u"--switchtopage \"Trelin://shell.page?command=notes.exe\"", "", false, false, true, 0},
        {u"--uimode Weird --setting novalue a=1", "", false, false, false, 2},
        {u"--uim fullscreen --setting a=1 b=2", "", false, false, false, 0},
        {u"--hide Trelin://nosuch.page --show Trelin://nosuch.page", "", false, false, false, 0},
        {u"--bogus", "--bogus", true, false, false, 0},
        {u"--home --bogus", "--bogus", true, false, false, 0},
        {u"--switchtopage", "switchtopage", true, false, false, 0},
        {u"--set a=1", "ambiguous", true, false, false, 0},
        {u"--home --home", "home", true, false, false, 0},
        {u"--home stray", "unexpected argument 'stray'", true, false, false, 0},
        {u"--switchtopage Trelin://nosuch.page", "there is no page 'Trelin://nosuch.page'", false, false, false, 0},
        {u"--pushontohistory Trelin://nosuch.page", "--pushontohistory: there is no page", false, false, false, 0},
    };
    for (const Case &c : cases) {
        const CommandLine::Review review = CommandLine::Check(BString(c.line), pages);
        const std::string line = Narrow(BString(c.line));
        const std::string refusal = Narrow(BString(review.refusal));
        // Refused rows are compared by refusal text and syntax alone; their remaining columns are
        // not looked at.
        if (*c.refusal) {
            EXPECT_NE(refusal.find(c.refusal), std::string::npos) << line << ": " << refusal;
            EXPECT_EQ(review.syntax, c.syntax) << line;
            continue;
        }
        EXPECT_EQ(refusal, "") << line;
        EXPECT_EQ(review.home, c.home) << line;
        EXPECT_EQ(review.switchToPage, c.switchToPage) << line;
        EXPECT_EQ(review.warnings.size(), c.warnings) << line;
    }

    // Without a configuration to ask, pages are left to the running shell.
    EXPECT_TRUE(CommandLine::Check(BString(u"--switchtopage Trelin://nosuch.page"), {}).refusal.empty());
}

TEST(CommandLineCheckTest, TheUsageNamesEveryOptionAndHelp)
{
    const std::string usage = CommandLine::Usage();
    // Searching backwards from position 0 can match only at the very start, so this means "begins
    // with".
    EXPECT_EQ(usage.rfind("Usage: Trelin [options]", 0), 0u) << usage;
    for (const char *option : {"--switchtopage", "--uimode", "--setrootpath", "--setting", "--enabletrace",
                               "--disabletrace", "--settracefile", "--settracesocket", "--back", "--close", "--home",
                               "--pushontohistory", "--hide", "--show", "--help"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    // Help is for the program's own command line only: a running shell refuses it.
    EXPECT_FALSE(CommandLine::Check(BString(u"--help"), {}).refusal.empty());
}

} // namespace
