#include "platform/process/RuntimeFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>

namespace process = platform::process;

namespace {

class RuntimeFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "trelin-runtime-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        base = pattern;
    }
    void TearDown() override
    {
        process::SetRuntimeFolder({});
        std::filesystem::remove_all(base);
    }
    std::string base;
};

TEST_F(RuntimeFolderTest, MadePrivateWithPrivateSubfolders)
{
    const unsigned generation = process::RuntimeFolderGeneration();
    process::SetRuntimeFolder(base + "/run/");
    EXPECT_NE(process::RuntimeFolderGeneration(), generation);
    ASSERT_EQ(mkdir((base + "/run").c_str(), 0700), 0);
    EXPECT_EQ(process::RuntimeFolder(), base + "/run");
    EXPECT_EQ(process::RuntimePath("windows/1.sock"), base + "/run/windows/1.sock");
    struct stat info {};
    ASSERT_EQ(stat((base + "/run/windows").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    process::SetRuntimeFolder(base + "/fresh");
    process::RuntimeFolder();
    ASSERT_EQ(stat((base + "/fresh").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(RuntimeFolderTest, AFolderOthersMayEnterIsRefused)
{
    ASSERT_EQ(mkdir((base + "/open").c_str(), 0755), 0);
    process::SetRuntimeFolder(base + "/open");
    try {
        process::RuntimeFolder();
        FAIL() << "an open folder was accepted";
    } catch (const std::runtime_error &error) {
        EXPECT_EQ(std::string(error.what()), "RuntimeFolder: " + base + "/open is open to other users");
    }
    ASSERT_EQ(symlink((base + "/open").c_str(), (base + "/link").c_str()), 0);
    process::SetRuntimeFolder(base + "/link");
    EXPECT_THROW(process::RuntimeFolder(), std::runtime_error) << "a link is not the folder";
}

} // namespace
