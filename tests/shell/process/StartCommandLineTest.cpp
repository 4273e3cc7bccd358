// Starting the shell with a command line, as a person types it: a line the shell
// cannot run still brings it up on its home page and says why; --help only prints;
// a later start checks its own line before handing it over; a runtime folder that
// cannot carry the shell's sockets ends the start; the run script leaves a running
// shell alone.
#include "tests/shell/process/FixtureContent.h"
#include "tests/shell/process/ShellProcess.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <string>
#include <vector>

using shelltest::Rgb;
using shelltest::ShellProcess;

namespace {

constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};

std::string SourceFolder()
{
    if (const char *source = std::getenv("TRELIN_SOURCE_DIR"))
        return source;
    return std::filesystem::path(TRELIN_CONTENT_SOURCE).parent_path().parent_path().string();
}

class StartCommandLineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
        shell.PrepareDevice();
        shelltest::WriteFixtureContent(shell.DevicePath(""));
    }

    // Started and showing the page of that colour.
    void StartShowing(const std::vector<std::string> &arguments, Rgb colour, const char *loaded)
    {
        ASSERT_TRUE(shell.Start(arguments));
        ASSERT_TRUE(shell.WaitForLog(loaded)) << shell.Log();
        ASSERT_TRUE(shell.WaitForPixel(shelltest::kPageX, shelltest::kPageY, colour)) << shell.Log();
    }

    bool PageIs(Rgb colour) { return shell.WaitForPixel(shelltest::kPageX, shelltest::kPageY, colour); }

    ShellProcess shell;
};

TEST(StartCommandLineRefusalTest, ARefusedLineIsDroppedAndTheHomePageShows)
{
    struct Case {
        std::vector<std::string> arguments;
        const char *said;
        bool usage;
    } cases[] = {
        {{"--bogus"}, "Trelin: unrecognised option '--bogus'", true},
        {{"--switchtopage", "Trelin://nosuch.page"}, "Trelin: --switchtopage: there is no page 'Trelin://nosuch.page'",
         false},
        {{"--switchtopage", "Trelin://Second.page", "stray"}, "Trelin: unexpected argument 'stray'", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.said);
        ShellProcess shell;
        ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
        shell.PrepareDevice();
        shelltest::WriteFixtureContent(shell.DevicePath(""));
        ASSERT_TRUE(shell.Start(c.arguments));
        ASSERT_TRUE(shell.WaitForLog("home page loaded")) << shell.Log();
        EXPECT_TRUE(shell.WaitForPixel(shelltest::kPageX, shelltest::kPageY, kRed)) << shell.Log();
        const std::string log = shell.Log();
        EXPECT_NE(log.find(std::string(c.said) + "; the command line was dropped and the shell starts on its home page"),
                  std::string::npos)
            << log;
        EXPECT_EQ(log.find("Usage: Trelin [options]") != std::string::npos, c.usage) << log;
        EXPECT_TRUE(shell.Running());
    }
}

TEST_F(StartCommandLineTest, TheHomeOptionGivenOnceIsTaken)
{
    StartShowing({"--home"}, kRed, "home page loaded");
    EXPECT_EQ(shell.CountInLog("cannot be specified more than once"), 0u) << shell.Log();
    EXPECT_EQ(shell.CountInLog("refused"), 0u) << shell.Log();
}

TEST_F(StartCommandLineTest, AFirstPageOtherThanHomeIsShown)
{
    StartShowing({"--switchtopage", "Trelin://Second.page"}, kGreen, "second page loaded");
    EXPECT_EQ(shell.CountInLog("home page loaded"), 0u) << "no implied --home";
}

TEST_F(StartCommandLineTest, HelpPrintsTheUsageAndStartsNothing)
{
    // A start that went on would wait in its loop and run into the timeout.
    EXPECT_EQ(shell.RunInstance({"--help"}, std::chrono::seconds(20)), 0);
    const std::string printed = shell.InstanceLog();
    EXPECT_EQ(printed.rfind("Usage: Trelin [options]", 0), 0u) << printed;
    for (const char *option : {"--switchtopage arg", "--setting", "--home", "--close", "--help"})
        EXPECT_NE(printed.find(option), std::string::npos) << option;
}

TEST_F(StartCommandLineTest, LaterStartsCheckTheirLineBeforeHandingItOver)
{
    StartShowing({}, kRed, "home page loaded");
    struct Case {
        std::vector<std::string> arguments;
        const char *said;
    } refused[] = {
        {{"--bogus"}, "Trelin: unrecognised option '--bogus'; nothing was handed to the running shell"},
        {{"--switchtopage"}, "the required argument for option '--switchtopage' is missing"},
        {{"--switchtopage", "Trelin://nosuch.page"}, "Trelin: --switchtopage: there is no page 'Trelin://nosuch.page'"},
        {{"--home", "stray"}, "Trelin: unexpected argument 'stray'"},
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(c.said);
        const std::size_t before = shell.InstanceLog().size();
        EXPECT_EQ(shell.RunInstance(c.arguments), 2);
        EXPECT_NE(shell.InstanceLog().find(c.said, before), std::string::npos) << shell.InstanceLog();
    }
    EXPECT_EQ(shell.CountInLog("ProcessCommandLine refused"), 0u) << "nothing reached the running shell";

    // A value taken as something else is said; the line is handed over all the same.
    EXPECT_EQ(shell.RunInstance({"--uimode", "Weird", "--switchtopage", "Trelin://Second.page"}), 0);
    EXPECT_NE(shell.InstanceLog().find("Trelin: --uimode 'Weird' is none of Normal, NoFrameworkUI and Fullscreen"),
              std::string::npos);
    EXPECT_TRUE(PageIs(kGreen)) << shell.Log();
    EXPECT_TRUE(shell.Running());
}

TEST_F(StartCommandLineTest, ARuntimeFolderTooLongForTheSocketsEndsTheStart)
{
    const std::string folder = shell.Base() + "/" + std::string(90, 'r');
    EXPECT_EQ(shell.RunProgram(TRELIN_PROGRAM, {}, {"TRELIN_RUNTIME_DIR=" + folder}, std::chrono::seconds(20)), 1);
    EXPECT_NE(shell.InstanceLog().find("Trelin: cannot use the runtime folder: RuntimeFolder: " + folder +
                                       " is too long for the sockets kept in it"),
              std::string::npos)
        << shell.InstanceLog();
    EXPECT_FALSE(std::filesystem::exists(folder)) << "refused before anything was made there";
}

// With the window sockets' folder a link to a folder elsewhere, the shell would run
// where no forward and no --close reaches it: the start ends, saying why, and
// nothing is made through the link.
TEST_F(StartCommandLineTest, ALinkedWindowsFolderEndsTheStart)
{
    const std::string run = shell.Base() + "/run";
    const std::string elsewhere = shell.Base() + "/elsewhere";
    std::filesystem::create_directories(run);
    std::filesystem::permissions(run, std::filesystem::perms::owner_all);
    std::filesystem::create_directories(elsewhere);
    std::filesystem::create_directory_symlink(elsewhere, run + "/windows");
    EXPECT_EQ(shell.RunProgram(TRELIN_PROGRAM, {}, {}, std::chrono::seconds(20)), 1);
    EXPECT_NE(shell.InstanceLog().find("Trelin: cannot use the runtime folder: RuntimeFolder: " + run +
                                       "/windows is a link, not a folder"),
              std::string::npos)
        << shell.InstanceLog();
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere)) << "nothing was made through the link";
}

// What others leave in the window sockets' folder under an ended process's name (a
// file, a link, and where the test may make one, another user's socket) stays
// through the shell's start, a forward and --close: only the user's own sockets of
// ended processes are ever removed.
TEST_F(StartCommandLineTest, OnlyTheUsersOwnSocketsOfEndedProcessesAreRemoved)
{
    const std::string windows = shell.Base() + "/run/windows";
    std::filesystem::create_directories(windows);
    for (const std::string &folder : {shell.Base() + "/run", windows})
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    // Process ids that have ended: a child's, reaped.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    const std::string ended = std::to_string(child);
    const std::string outside = shell.Base() + "/outside.sock";
    std::ofstream(outside) << "";
    std::vector<std::string> planted = {"1" + ended + ".sock", "2" + ended + ".sock"};
    std::ofstream(windows + "/" + planted[0]) << "";
    std::filesystem::create_symlink(outside, windows + "/" + planted[1]);
    if (::geteuid() == 0) {
        planted.push_back("3" + ended + ".sock");
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = windows + "/" + planted.back();
        ASSERT_LT(path.size(), sizeof address.sun_path);
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ::close(fd);
        ASSERT_EQ(::lchown(path.c_str(), 65534, 65534), 0);
    }
    StartShowing({}, kRed, "home page loaded");
    EXPECT_EQ(shell.RunInstance({"--switchtopage", "Trelin://Second.page"}), 0);
    EXPECT_TRUE(PageIs(kGreen)) << shell.Log();
    EXPECT_EQ(shell.RunInstance({"--close"}), 0);
    EXPECT_EQ(shell.Wait(), 0);
    for (const std::string &name : planted)
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(windows + "/" + name))) << name;
    EXPECT_TRUE(std::filesystem::exists(outside));
}

TEST_F(StartCommandLineTest, TheRunScriptLeavesARunningShellAlone)
{
    StartShowing({"--switchtopage", "Trelin://Second.page"}, kGreen, "second page loaded");
    const std::string picture = shell.Base() + "/first-page.png";
    const std::string build = std::filesystem::path(TRELIN_PROGRAM).parent_path().string();
    EXPECT_EQ(shell.RunProgram(SourceFolder() + "/tools/run", {},
                               {"DISPLAY", "TRELIN_RUN_NO_BUILD=1", "TRELIN_BUILD_DIR=" + build,
                                "TRELIN_SCREENSHOT=" + picture},
                               std::chrono::seconds(60)),
              1);
    EXPECT_NE(shell.InstanceLog().find("run: a Trelin shell is already running (running, process " +
                                       std::to_string(shell.Pid()) + "); it is left alone."),
              std::string::npos)
        << shell.InstanceLog();
    EXPECT_FALSE(std::filesystem::exists(picture));
    // Still on the page it was on, not sent home.
    EXPECT_EQ(shell.CountInLog("home page loaded"), 0u);
    EXPECT_TRUE(PageIs(kGreen));
    EXPECT_TRUE(shell.Running());
}

} // namespace
