// A child process crashes on purpose (a write through a null pointer, an
// exception nobody catches) and the test reads the dump it left in the device's
// private log folder.
#include "platform/debug/ModuleList.h"
#include "platform/fs/DeviceRoot.h"
#include "shell/CrashDump.h"
#include "tests/support/DeviceTestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Keeps the frames of the crashing path from being folded away.
[[gnu::noinline]] void WriteThroughNull(volatile int *target)
{
    *target = 42;
}

// The throw starts in an ordinary frame of its own, so the exception travels up one call before it
// meets the noexcept frame below.
[[gnu::noinline]] void Throw()
{
    throw std::runtime_error("nobody catches this");
}

// The test framework catches what a test body throws; past a noexcept frame
// nobody can.
[[gnu::noinline]] void ThrowNobodyCatches() noexcept
{
    // The exception leaves Throw and reaches this noexcept frame, where the language calls
    // std::terminate, so the framework's own catch never sees it.
    Throw();
}

// A test crashes a child through CrashChild, finds what it left with Dumps, reads a file with
// Lines and checks it with ExpectCompleteDump.
class CrashDumpTest : public ::testing::Test {
protected:
    // Runs body in a child with dumps enabled; answers the signal that ended it.
    int CrashChild(void (*body)(), bool enabled = true)
    {
        // The crash happens in a forked copy, so the test process survives to read the folder. The
        // handlers are installed in the child alone.
        const pid_t pid = fork();
        if (pid == 0) {
            Trelin::CrashDump::Install();
            Trelin::CrashDump::Enable(enabled);
            body();
            // _exit skips the exit handlers and buffered output copied from the parent. A body
            // that returns ends here with status 0.
            _exit(0);
        }
        int status = 0;
        // Waiting for the child's end also means that it has stopped writing before Dumps looks at
        // the folder.
        waitpid(pid, &status, 0);
        // No signal has the number -1, so a child that ended by itself fails the comparison with
        // SIGSEGV or SIGABRT.
        return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
    }

    std::vector<fs::path> Dumps() const
    {
        std::vector<fs::path> found;
        // A missing folder counts as no dumps; iterating over it would throw. The iteration order
        // is unspecified, so tests index the result only after asserting that it holds one file.
        const fs::path folder = fs::path(m_root.Path()) / "QxvLog";
        if (!fs::is_directory(folder))
            return found;
        for (const auto &entry : fs::directory_iterator(folder)) {
            if (entry.path().extension() == ".dmp")
                found.push_back(entry.path());
        }
        return found;
    }

    static std::vector<std::string> Lines(const fs::path &file)
    {
        std::vector<std::string> lines;
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    static std::vector<std::string> Starting(const std::vector<std::string> &lines, const std::string &prefix)
    {
        std::vector<std::string> found;
        for (const std::string &line : lines)
            if (line.rfind(prefix, 0) == 0)
                found.push_back(line);
        return found;
    }

    // The whole dump: process, modules with build ids, the stack, memory.
    void ExpectCompleteDump(const std::vector<std::string> &lines, const std::string &code)
    {
        // An ASSERT leaves this helper but not the calling test. It stands first because lines[0]
        // may not be read from an empty file.
        ASSERT_FALSE(lines.empty());
        EXPECT_TRUE(std::regex_match(lines[0], std::regex("ExceptionInfo," + code + ",0x[0-9A-F]{8,}"))) << lines[0];

        const auto process = Starting(lines, "Process,");
        ASSERT_EQ(process.size(), 1u);
        EXPECT_TRUE(std::regex_match(process[0], std::regex("Process,test_shell_crash,0x[0-9A-F]{8,},[0-9]+,"
                                                            "0x00554E47,0,[0-9a-f]{16,},/.*test_shell_crash")))
            << process[0];

        const auto modules = Starting(lines, "Module,");
        ASSERT_GE(modules.size(), 3u);
        bool libc = false;
        for (const std::string &line : modules) {
            std::smatch m;
            // The groups are the name, the eight-digit field, the identifier and the rest. The
            // first and third stop at a comma, so a shifted field fails the match.
            ASSERT_TRUE(std::regex_match(line, m, std::regex("Module,([^,]*),0x[0-9A-F]{8,},[0-9]+,0x([0-9A-F]{8}),0,([^,]*),(.*)")))
                << line;
            if (m[2] == "00000000") {
                EXPECT_EQ(m[3], "{00000000-0000-0000-0000-000000000000}") << line;
            }
            if (m[1].str().rfind("libc.so", 0) == 0) {
                libc = true;
                EXPECT_TRUE(std::regex_match(m[3].str(), std::regex("[0-9a-f]{40}"))) << "libc's build id: " << line;
            }
        }
        EXPECT_TRUE(libc);

        const auto begin = Starting(lines, "CallStack,Begin,");
        ASSERT_EQ(begin.size(), 1u);
        // "CallStack,Begin," has 16 characters, so "CallStack,Begin,7" yields 7. That count must
        // equal the number of frame lines that follow.
        const int frames = std::stoi(begin[0].substr(16));
        EXPECT_GT(frames, 2);
        EXPECT_LE(frames, 32);
        EXPECT_EQ(static_cast<int>(Starting(lines, "CallStack,0x").size()), frames);
        EXPECT_EQ(Starting(lines, "CallStack,End").size(), 1u);

        const auto memory = Starting(lines, "Memory,");
        ASSERT_EQ(memory.size(), 1u);
        EXPECT_TRUE(std::regex_match(memory[0], std::regex("Memory,test_shell_crash,[1-9][0-9]*,[1-9][0-9]*,[0-9]+,[0-9]+")))
            << memory[0];
        EXPECT_EQ(lines.back(), memory[0]) << "memory comes last";
    }

    // googletest builds a fresh fixture for each test, so each constructs its own root.
    ContentDeviceRoot m_root;
};

TEST_F(CrashDumpTest, ANullWriteLeavesADumpOfTheCrash)
{
    // The lambda captures nothing, so it converts to the plain function pointer CrashChild takes.
    EXPECT_EQ(CrashChild([] { WriteThroughNull(nullptr); }), SIGSEGV);
    const auto dumps = Dumps();
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_TRUE(std::regex_match(dumps[0].filename().string(), std::regex("Trelin_20[0-9]{6}_[0-9]{6}\\.dmp")))
        << dumps[0];
    const auto lines = Lines(dumps[0]);
    ExpectCompleteDump(lines, "0xC0000005");

    // The folder and the file are the user's alone.
    struct stat info;
    ASSERT_EQ(stat((fs::path(m_root.Path()) / "QxvLog").c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also carries. For the file, the check covers
    // group and others alone, so 0600 and 0400 would both pass.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(dumps[0].c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0077, 0u);
}

TEST_F(CrashDumpTest, AnUncaughtExceptionLeavesOneDumpAndAborts)
{
    EXPECT_EQ(CrashChild([] { ThrowNobodyCatches(); }), SIGABRT);
    const auto dumps = Dumps();
    ASSERT_EQ(dumps.size(), 1u) << "the abort that follows writes no second dump";
    const auto lines = Lines(dumps[0]);
    ExpectCompleteDump(lines, "0xE06D7363");
}

TEST_F(CrashDumpTest, CrashesNeverReplaceEachOther)
{
    // The children crash right after one another. A file name shared by two of them would leave
    // fewer than three files.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(CrashChild([] { WriteThroughNull(nullptr); }), SIGSEGV);
    EXPECT_EQ(Dumps().size(), 3u);
}

TEST_F(CrashDumpTest, NoDumpWhenDisabledAndNoneThroughALink)
{
    EXPECT_EQ(CrashChild([] { WriteThroughNull(nullptr); }, false), SIGSEGV);
    EXPECT_TRUE(Dumps().empty());

    // A folder that is a link elsewhere is refused: the crash still ends the process.
    const fs::path elsewhere = fs::path(m_root.Path()) / "elsewhere";
    fs::create_directory(elsewhere);
    // This would throw if QxvLog existed already, so it also shows that the disabled run created
    // no folder.
    fs::create_directory_symlink(elsewhere, fs::path(m_root.Path()) / "QxvLog");
    EXPECT_EQ(CrashChild([] { WriteThroughNull(nullptr); }), SIGSEGV);
    EXPECT_TRUE(fs::is_empty(elsewhere));
}

TEST(ModuleListTest, TheSnapshotHasTheProgramFirstWithBuildIds)
{
    platform::debug::ModuleList::Snapshot();
    ASSERT_GT(platform::debug::ModuleList::Count(), 2u);
    const auto &program = platform::debug::ModuleList::At(0);
    EXPECT_NE(std::string(program.path).find("test_shell_crash"), std::string::npos);
    EXPECT_GT(program.size, 0u);
    EXPECT_GE(program.buildIdSize, 8u);
    // The function of this test lies inside the program's mapping.
    const auto here = reinterpret_cast<std::uintptr_t>(&WriteThroughNull);
    // The range is half open: base belongs to the mapping, base + size does not.
    EXPECT_GE(here, program.base);
    EXPECT_LT(here, program.base + program.size);
}

} // namespace
