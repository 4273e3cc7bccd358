#include "platform/fs/UnnamedReplacementFile.h"

#include "platform/fs/CePath.h"
#include "tests/support/TempDeviceRoot.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace stdfs = std::filesystem;

std::string UnnamedTestContents(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> UnnamedTestNames(const std::string &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : stdfs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// The files of the folder this process holds open, named or not.
std::vector<std::string> UnnamedTestHeldOpen(const std::string &folder)
{
    const std::string prefix = stdfs::canonical(folder).string() + "/";
    std::vector<std::string> held;
    for (const auto &entry : stdfs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::string target = stdfs::read_symlink(entry.path(), error).string();
        if (!error && target.rfind(prefix, 0) == 0)
            held.push_back(target);
    }
    return held;
}

// However the file ends, the folder holds the target alone afterwards, and the
// file was never seen by name while it was written: the new bytes in place after a
// commit, the old ones otherwise (also after a rewind and a second attempt).
TEST(UnnamedReplacementFileTest, TheTargetIsAloneInItsFolderWhateverTheEnd)
{
    enum class End { Commit, Discard, Destroy, RewindThenCommit };
    struct Case {
        const char *name;
        End end;
        std::string expected;
    };
    const Case cases[] = {
        {"committed", End::Commit, "new bytes"},
        {"discarded", End::Discard, "old"},
        {"destroyed", End::Destroy, "old"},
        {"rewound and committed", End::RewindThenCommit, "again"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDeviceRoot root;
        stdfs::create_directories(root.HostPath("Temp"));
        std::ofstream(root.HostPath("Temp/target.bin"), std::ios::binary) << "old";
        {
            platform::fs::UnnamedReplacementFile file;
            ASSERT_TRUE(file.Create(u"\\Temp\\target.bin"));
            ASSERT_TRUE(file.Write("new bytes", 9));
            EXPECT_EQ(UnnamedTestNames(root.HostPath("Temp")), std::vector<std::string>{"target.bin"});
            EXPECT_EQ(file.IsUnnamed(), UnnamedTestHeldOpen(root.HostPath("Temp")).size() == 1u);
            switch (c.end) {
            case End::Commit: EXPECT_TRUE(file.Commit()); break;
            case End::Discard: file.Discard(); break;
            case End::Destroy: break;
            case End::RewindThenCommit:
                ASSERT_TRUE(file.Truncate());
                ASSERT_TRUE(file.Write("again", 5));
                EXPECT_TRUE(file.Commit());
                break;
            }
        }
        EXPECT_EQ(UnnamedTestNames(root.HostPath("Temp")), std::vector<std::string>{"target.bin"});
        EXPECT_EQ(UnnamedTestHeldOpen(root.HostPath("Temp")), std::vector<std::string>{});
        EXPECT_EQ(UnnamedTestContents(root.HostPath("Temp/target.bin")), c.expected);
    }
}

// A target whose folder is reached through a link, or is missing, is refused
// before anything is made.
TEST(UnnamedReplacementFileTest, AFolderReachedThroughALinkIsRefused)
{
    testsupport::TempDeviceRoot root;
    const std::string outside = root.Beside("outside");
    stdfs::create_directories(outside);
    stdfs::create_directory_symlink(outside, root.HostPath("linked"));
    for (const char16_t *target : {u"\\linked\\x.bin", u"\\missing\\x.bin"}) {
        SCOPED_TRACE(platform::fs::HostPath(target));
        platform::fs::UnnamedReplacementFile file;
        EXPECT_FALSE(file.Create(target));
        EXPECT_FALSE(file.IsOpen());
    }
    EXPECT_TRUE(stdfs::is_empty(outside));
}

// Where the file system takes no unnamed file (as a storage card's), each file is
// a named part file beside its target: the target's old bytes stay until Commit,
// and nothing of the file stays after it or after a drop.
TEST(UnnamedReplacementFileTest, WithoutUnnamedFilesANamedPartFileIsUsedAndNeverLeftBehind)
{
    ASSERT_EQ(0, ::setenv("TRELINTEST_NO_UNNAMED_FILES", "1", 1));
    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "committed" : "discarded");
        testsupport::TempDeviceRoot root;
        const std::string folder = root.HostPath("Temp");
        stdfs::create_directories(folder);
        std::ofstream(folder + "/target.bin", std::ios::binary) << "old";
        platform::fs::UnnamedReplacementFile file;
        ASSERT_TRUE(file.Create(u"\\Temp\\target.bin"));
        EXPECT_FALSE(file.IsUnnamed());
        ASSERT_TRUE(file.Write("new bytes", 9));
        std::vector<std::string> names = UnnamedTestNames(folder);
        std::sort(names.begin(), names.end());
        ASSERT_EQ(names.size(), 2u);
        EXPECT_TRUE(platform::fs::UnnamedReplacementFile::IsPartName(names[1])) << names[1];
        EXPECT_EQ(names[1].rfind("target.bin.download-", 0), 0u) << names[1];
        EXPECT_EQ(UnnamedTestContents(folder + "/target.bin"), "old");
        if (commit)
            EXPECT_TRUE(file.Commit());
        else
            file.Discard();
        EXPECT_EQ(UnnamedTestNames(folder), std::vector<std::string>{"target.bin"});
        EXPECT_EQ(UnnamedTestContents(folder + "/target.bin"), commit ? "new bytes" : "old");
    }
    ::unsetenv("TRELINTEST_NO_UNNAMED_FILES");
}

// A writer process killed in the middle leaves its named part file; the sweep
// removes it (and one in a folder below), and nothing else: not the part file of
// a live writer, in this process or another, not a FIFO or a link of a part
// file's name, not a file of another name, and nothing reached through a link.
TEST(UnnamedReplacementFileTest, TheSweepRemovesThePartFilesOfEndedWritersOnly)
{
    ASSERT_EQ(0, ::setenv("TRELINTEST_NO_UNNAMED_FILES", "1", 1));
    testsupport::TempDeviceRoot root;
    const std::string folder = root.HostPath("Temp");
    const std::string outside = root.Beside("outside");
    stdfs::create_directories(folder + "/deeper");
    stdfs::create_directories(outside);
    std::ofstream(outside + "/kept.bin.download-00beef") << "outside";
    stdfs::create_directory_symlink(outside, folder + "/linked");
    stdfs::create_symlink(outside + "/kept.bin.download-00beef", folder + "/link.bin.download-0a0a0a");
    ASSERT_EQ(0, ::mkfifo((folder + "/fifo.bin.download-0b0b0b").c_str(), 0600));
    std::ofstream(folder + "/deeper/old.bin.download-123abc") << "left by an earlier run";
    std::ofstream(folder + "/notes.download-12345") << "kept";
    std::ofstream(folder + "/settings.bin.part-123456") << "kept";

    // A writer in a process of its own: it makes its file, writes, says so on its
    // channel and waits; killed, or told to commit when the channel closes.
    const auto writer = [](const char16_t *target, int ready[2]) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            platform::fs::UnnamedReplacementFile file;
            const bool made = file.Create(target) && file.Write("written", 7);
            const char said = made ? '1' : '0';
            (void)!::write(ready[1], &said, 1);
            char nothing;
            (void)!::read(ready[1], &nothing, 1);
            ::_exit(file.Commit() ? 0 : 1);
        }
        ::close(ready[1]);
        char said = 0;
        (void)!::read(ready[0], &said, 1);
        return said == '1' ? pid : -1;
    };
    int killedChannel[2], liveChannel[2];
    ASSERT_EQ(0, ::socketpair(AF_UNIX, SOCK_STREAM, 0, killedChannel));
    ASSERT_EQ(0, ::socketpair(AF_UNIX, SOCK_STREAM, 0, liveChannel));
    const pid_t killed = writer(u"\\Temp\\killed.bin", killedChannel);
    const pid_t live = writer(u"\\Temp\\elsewhere.bin", liveChannel);
    ASSERT_GT(killed, 0);
    ASSERT_GT(live, 0);
    ASSERT_EQ(0, ::kill(killed, SIGKILL));
    ASSERT_EQ(killed, ::waitpid(killed, nullptr, 0));
    ::close(killedChannel[0]);
    platform::fs::UnnamedReplacementFile here;
    ASSERT_TRUE(here.Create(u"\\Temp\\here.bin"));
    ASSERT_TRUE(here.Write("here", 4));
    const auto parts = [&](std::string_view prefix) {
        int count = 0;
        for (const std::string &name : UnnamedTestNames(folder))
            count += name.rfind(prefix, 0) == 0 && platform::fs::UnnamedReplacementFile::IsPartName(name);
        return count;
    };
    ASSERT_EQ(parts("killed.bin."), 1);
    ASSERT_EQ(parts("elsewhere.bin."), 1);
    ASSERT_EQ(parts("here.bin."), 1);

    EXPECT_EQ(platform::fs::UnnamedReplacementFile::SweepParts(root.Path()), 2);
    EXPECT_EQ(parts("killed.bin."), 0);
    EXPECT_FALSE(stdfs::exists(folder + "/deeper/old.bin.download-123abc"));
    EXPECT_EQ(parts("elsewhere.bin."), 1);
    EXPECT_EQ(parts("here.bin."), 1);
    for (const char *kept : {"/link.bin.download-0a0a0a", "/fifo.bin.download-0b0b0b", "/notes.download-12345",
                             "/settings.bin.part-123456"})
        EXPECT_TRUE(stdfs::exists(stdfs::symlink_status(folder + kept))) << kept;
    EXPECT_EQ(UnnamedTestContents(outside + "/kept.bin.download-00beef"), "outside");

    // The live writers finish as if nothing had happened.
    EXPECT_TRUE(here.Commit());
    ::close(liveChannel[0]);
    int status = 0;
    ASSERT_EQ(live, ::waitpid(live, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(UnnamedTestContents(folder + "/here.bin"), "here");
    EXPECT_EQ(UnnamedTestContents(folder + "/elsewhere.bin"), "written");
    EXPECT_EQ(parts("here.bin."), 0);
    EXPECT_EQ(parts("elsewhere.bin."), 0);
    ::unsetenv("TRELINTEST_NO_UNNAMED_FILES");
}

} // namespace
