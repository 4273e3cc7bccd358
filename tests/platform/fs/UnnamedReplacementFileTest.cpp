#include "platform/fs/UnnamedReplacementFile.h"

#include "platform/fs/CePath.h"
#include "tests/support/TempDeviceRoot.h"

#include <gtest/gtest.h>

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

} // namespace
