// Program starts: phone names through the table to executables in the device root,
// an argument vector and no shell, a clear failure, and a log of every start.
#include "platform/fs/CePath.h"
#include "platform/process/Program.h"
#include "platform/process/ProgramTable.h"
#include "platform/fs/RuntimeFolder.h"
#include "platform/text/Utf.h"
#include "tests/support/FifoRelease.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/TempDeviceRoot.h"
#include "tests/support/ThreadState.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace process = platform::process;
namespace fs = std::filesystem;

namespace {

// Started as a program: writes its arguments, one a line, where the test said.
int WriteArguments(int argc, char **argv)
{
    // The path comes from the environment, which the started program inherits, so the argument
    // vector stays exactly what the test passed.
    std::ofstream out(std::getenv("TRELIN_TEST_OUT"));
    // Starts at 1 to leave out the program's own name.
    for (int i = 1; i < argc; ++i)
        out << argv[i] << "\n";
    // A code other than 0 or 1 shows that this role ran and that its exit code got through.
    return 3;
}

// A role function is given no arguments, so they are read from /proc/self/cmdline, where each one
// ends with a zero byte. Splitting there keeps spaces inside an argument and keeps empty arguments
// too.
std::vector<std::string> OwnArguments()
{
    std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
    std::vector<std::string> args;
    std::string arg;
    while (std::getline(cmdline, arg, '\0'))
        args.push_back(arg);
    return args;
}

int ArgumentsRole()
{
    // The pointers in argv point into these strings, so args has to stay alive and unchanged until
    // WriteArguments returns.
    std::vector<std::string> args = OwnArguments();
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    return WriteArguments(static_cast<int>(argv.size()), argv.data());
}

const bool g_arguments = testsupport::PeerRole("arguments", ArgumentsRole);

// Started as a program: stays until the file TRELIN_TEST_RELEASE names exists, then
// ends with the exit code its first argument gives.
int HoldRole()
{
    const std::vector<std::string> args = OwnArguments();
    const char *release = std::getenv("TRELIN_TEST_RELEASE");
    // Looks again every 2 ms. With no release file named in the environment, the process does not
    // wait at all.
    while (release && !fs::exists(release))
        usleep(2000);
    return args.size() > 1 ? std::atoi(args[1].c_str()) : 0;
}

const bool g_hold = testsupport::PeerRole("hold", HoldRole);

// Gives each test its own temporary device root in which tmail.exe is a link to this test program.
// A program started through it is a copy of this process, and TRELIN_TEST_PEER in the inherited
// environment picks the role it plays. The "arguments" role writes to the file that Arguments
// reads back.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(root / "Windows");
        fs::create_symlink(fs::read_symlink("/proc/self/exe"), root / "Windows" / "tmail.exe");
        out = (root / "arguments.txt").string();
        setenv("TRELIN_TEST_OUT", out.c_str(), 1);
        setenv("TRELIN_TEST_PEER", "arguments", 1); // what the started copy does
        // The start log belongs to the whole process; emptied here, it lets a test count its own
        // starts exactly.
        process::ClearStartLog();
    }
    // The environment is shared by the whole process, so the variables would otherwise reach
    // children started by later tests.
    void TearDown() override
    {
        unsetenv("TRELIN_TEST_PEER");
        unsetenv("TRELIN_TEST_OUT");
    }
    std::vector<std::string> Arguments()
    {
        std::ifstream in(out);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // Declared before root, because members are initialised in the order of declaration and root
    // takes its path from device.
    testsupport::TempDeviceRoot device;
    const fs::path root = device.Path();
    std::string out;
};

TEST_F(ProgramTest, StartsAPhoneProgramWithItsArgumentVector)
{
    // In the command line, \" stands for a plain quote, so a\"b arrives as a"b, while the quotes
    // around MMS only group. The rest splits at its space into "$(touch" and "x);echo", which a
    // shell would have run as a command.
    const process::StartResult started =
        process::StartProgram(u"\\Windows\\TMAIL.exe", u"-service \"MMS\" a\\\"b $(touch x);echo");
    ASSERT_TRUE(started) << started.message;
    int code = -1;
    ASSERT_TRUE(process::WaitForProgram(started.pid, process::kWaitForever, &code));
    EXPECT_EQ(code, 3);
    EXPECT_EQ(Arguments(), (std::vector<std::string>{"-service", "MMS", "a\"b", "$(touch", "x);echo"}))
        << "no shell ever sees the command line";
    EXPECT_FALSE(fs::exists(root / "x"));

    const auto log = process::StartLog();
    ASSERT_EQ(log.size(), 1u);
    // The log keeps the name as the caller spelled it, in capitals, next to the file that was
    // really found.
    EXPECT_EQ(log[0].program, u"\\Windows\\TMAIL.exe");
    EXPECT_EQ(log[0].executable, platform::fs::HostPath(u"\\Windows\\tmail.exe"));
    EXPECT_EQ(log[0].pid, started.pid);
    std::ifstream shared(platform::fs::RuntimePath("process-starts.log"));
    std::stringstream text;
    text << shared.rdbuf();
    // A line in the shared log has the pid, the error (0 for a start that worked) and the name
    // asked for, with tabs between them.
    EXPECT_NE(text.str().find(std::to_string(started.pid) + "\t0\t\\Windows\\TMAIL.exe\t"), std::string::npos);
}

TEST_F(ProgramTest, ManyChildrenShareOneReaperAndNoneStaysAZombie)
{
    const fs::path release = root / "release";
    // Takes the place of the "arguments" role from SetUp: these children stay alive until the
    // release file appears.
    setenv("TRELIN_TEST_PEER", "hold", 1);
    setenv("TRELIN_TEST_RELEASE", release.c_str(), 1);
    // The reaper is made with the first start: one start first, so that the count
    // below is taken with it in place.
    const process::StartResult first = process::StartProgram(u"tmail.exe", u"0");
    ASSERT_TRUE(first) << first.message;
    const std::size_t threadsBefore = testsupport::ThreadCount();

    constexpr int kChildren = 24;
    std::vector<int> pids;
    for (int i = 0; i < kChildren; ++i) {
        // The exit codes run from 0 to 6 and differ between neighbours, child 9 giving 2, so a
        // status handed to the wrong pid would show.
        const process::StartResult started = process::StartProgram(u"tmail.exe", platform::text::FromUtf8(std::to_string(i % 7)));
        ASSERT_TRUE(started) << started.message;
        pids.push_back(started.pid);
    }
    // Every child is still running (none is released yet): a thread per child would show.
    EXPECT_LE(testsupport::ThreadCount(), threadsBefore) << "threads grew with the children started";

    // Creating this one file releases all the children together, so many of them end at nearly the
    // same time.
    std::ofstream(release) << "go";
    int code = -1;
    ASSERT_TRUE(process::WaitForProgram(first.pid, process::kWaitForever, &code));
    for (int i = 0; i < kChildren; ++i) {
        ASSERT_TRUE(process::WaitForProgram(pids[i], process::kWaitForever, &code));
        EXPECT_EQ(code, i % 7) << "child " << i;
        // Reaped already: the pid is no child of ours any more.
        int status = 0;
        // Cleared so that ECHILD can only come from the call below. With WNOHANG that call does
        // not block: it would give 0 for a child still running and the pid for one not yet reaped.
        errno = 0;
        EXPECT_EQ(waitpid(pids[i], &status, WNOHANG), -1) << "child " << i << " is still a zombie";
        EXPECT_EQ(errno, ECHILD);
    }
    EXPECT_LE(testsupport::ThreadCount(), threadsBefore);
    // TearDown does not clear this variable, so it is done here.
    unsetenv("TRELIN_TEST_RELEASE");
}

TEST_F(ProgramTest, NamesResolveThroughTheTable)
{
    // Case and surrounding quotes do not matter, but the folder does: the same file name under
    // another folder is not found.
    struct Case {
        const char16_t *name;
        bool found;
    } cases[] = {
        {u"tmail.exe", true},           // no folder: \Windows
        {u"\"\\windows\\tmail.exe\"", true},
        {u"tmail", false},              // only the ".exe" may be left out, not added
        {u"\\Storage Card\\tmail.exe", false},
        {u"calendar.exe", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(!process::ProgramTable::Instance().Resolve(c.name).empty(), c.found) << platform::text::ToUtf8(c.name);

    // Mapped by full path and then asked for by bare name in capitals, so both the folder and the
    // case are evened out.
    process::ProgramTable::Instance().Map(u"\\Windows\\calendar.exe", u"\\Windows\\tmail.exe");
    EXPECT_FALSE(process::ProgramTable::Instance().Resolve(u"CALENDAR.EXE").empty()) << "mapped by its file name";
    // The table is one shared instance, so the mapping would otherwise stay for later tests.
    process::ProgramTable::Instance().Unmap(u"\\Windows\\calendar.exe");

    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the lookup reads it.
    std::ofstream(root / "Windows" / "programs.txt") << "# phone name\ttarget\nctlpnl.exe\t\\Windows\\tmail.exe\n";
    EXPECT_FALSE(process::ProgramTable::Instance().Resolve(u"\\Windows\\ctlpnl.exe").empty());
    // This replaces the first table. A mapping whose target does not exist gives an empty result,
    // the same as no mapping.
    std::ofstream(root / "Windows" / "programs.txt") << "cprog.exe\t\\Windows\\nothing.exe\n";
    EXPECT_TRUE(process::ProgramTable::Instance().Resolve(u"cprog.exe").empty()) << "a target that is not there";
}

TEST_F(ProgramTest, TheTableFileIsReadOnlyWhenItIsAFileWithinItsLimit)
{
    const std::string table = (root / "Windows" / "programs.txt").string();
    const std::string line = "ctlpnl.exe\t\\Windows\\tmail.exe\n";
    auto resolves = [] { return !process::ProgramTable::Instance().Resolve(u"ctlpnl.exe").empty(); };

    // A FIFO: a plain open would wait for a writer for good, on every launch.
    fs::remove(table);
    ASSERT_EQ(mkfifo(table.c_str(), 0600), 0);
    // Starts as true, so the false below shows that the lookup ran to its end and found nothing.
    bool resolved = true;
    EXPECT_TRUE(testsupport::ReturnsWithoutWaitingOn(table, resolves, resolved)) << "the lookup waits on the FIFO";
    EXPECT_FALSE(resolved);
    fs::remove(table);

    // The mapping last in a table of exactly 1 MiB is found; the same mapping first
    // in a table one byte larger is not, since the whole table is refused unread.
    constexpr std::size_t kLimit = 1 << 20;
    // The mapping line is 30 bytes: 1048545 "#" signs, a line break and the mapping make exactly
    // 1048576. The second table has 30 + 1048546 + 1 = 1048577 bytes. The filler starts with "#",
    // so it reads as a comment and cannot hide the mapping itself.
    std::string text = std::string(kLimit - line.size() - 1, '#') + "\n" + line;
    std::ofstream(table, std::ios::binary) << text;
    EXPECT_TRUE(resolves());
    std::ofstream(table, std::ios::binary) << line << std::string(kLimit - line.size(), '#') << "\n";
    EXPECT_FALSE(resolves());
    fs::remove(table);
}

// Works on text alone, with no files. The name looked for is already in capitals, while the names
// in the table may have any case. Comment lines and blank lines are passed over; spaces, quotes
// and a carriage return around the target are stripped; the last line counts without a line break;
// and no match gives an empty target.
TEST(ProgramTableText, FindsTheFirstLineThatNamesTheProgram)
{
    struct Case {
        const char *table;
        const char16_t *folded;
        const char16_t *target;
    } cases[] = {
        {"a.exe\t\\Windows\\x.exe\n", u"A.EXE", u"\\Windows\\x.exe"},
        {"# a.exe\tno\n\nA.EXE\t \"/bin/true\" \r\n", u"A.EXE", u"/bin/true"},
        {"\\Windows\\a.exe\t/bin/a\nb.exe\t/bin/b", u"A.EXE", u"/bin/a"}, // by its file name
        {"a.exe /bin/a\n", u"A.EXE", u""},                                    // no tab
        {"a.exe\t/bin/first\na.exe\t/bin/second\n", u"A.EXE", u"/bin/first"},
        {"", u"A.EXE", u""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(process::ProgramTable::FindInTable(c.table, c.folded), c.target) << c.table;
}

TEST_F(ProgramTest, AMissingProgramFailsNamingIt)
{
    const process::StartResult result = process::StartProgram(u"\\Windows\\SIM_MGR.exe", u"");
    EXPECT_FALSE(result);
    EXPECT_EQ(result.error, process::kErrorFileNotFound);
    EXPECT_EQ(result.message, "program not found: \\Windows\\SIM_MGR.exe");
    // A failed start is logged too, with pid 0 and the same error the caller gets.
    const auto log = process::StartLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].pid, 0);
    EXPECT_EQ(log[0].error, process::kErrorFileNotFound);

    fs::permissions(root / "Windows", fs::perms::owner_all);
    // A new file gets no execute permission, so it is found by name but still cannot be started.
    std::ofstream(root / "Windows" / "notes.exe") << "not a program";
    EXPECT_FALSE(process::StartProgram(u"notes.exe", u"")) << "a file that may not be run";
}

// Backslashes are special only in front of a quote. There, two of them give one and the quote
// still groups, so a\\"b c" is the single argument a\b c, while \" gives a plain quote. Elsewhere
// they stay as written, as in a\b\\c. An empty pair of quotes is one empty argument, but an empty
// line has none.
TEST(CommandLineSplit, FollowsThePlatformsRules)
{
    struct Case {
        const char16_t *line;
        std::vector<std::u16string> arguments;
    } cases[] = {
        {u"", {}},
        {u"  a   b\tc ", {u"a", u"b", u"c"}},
        {u"\"a b\" c", {u"a b", u"c"}},
        {u"a\\\\\"b c\"", {u"a\\b c"}},
        {u"a\\\"b", {u"a\"b"}},
        {u"a\\b\\\\c", {u"a\\b\\\\c"}},
        {u"\"\"", {u""}},
        {u"--setting a=1 b=2", {u"--setting", u"a=1", u"b=2"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(process::SplitCommandLine(c.line), c.arguments) << platform::text::ToUtf8(c.line);
}

} // namespace
