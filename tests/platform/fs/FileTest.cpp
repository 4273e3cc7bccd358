#include "platform/fs/File.h"

#include "platform/fs/DeviceRoot.h"
#include "platform/fs/FileKind.h"
#include "platform/fs/MappedFile.h"
#include "platform/fs/OpenPath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace stdfs = std::filesystem;
using platform::fs::File;

// Files below the test program's own device root, removed afterwards.
class DeviceFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = platform::fs::DeviceRoot();
        stdfs::create_directories(root + "/Windows/Data");
        std::ofstream(root + "/Windows/Data/Numbers.bin", std::ios::binary) << "0123456789";
    }
    void TearDown() override
    {
        platform::fs::SetOpenRedirect(nullptr);
        std::error_code ignored;
        stdfs::remove_all(root + "/Windows", ignored);
    }

    std::string root;
};

TEST_F(DeviceFileTest, ReadsSeeksAndSizesAFileFoundInAnyCase)
{
    File file;
    ASSERT_TRUE(file.Open(u"\\WINDOWS\\data\\numbers.BIN", File::Mode::Read));
    EXPECT_EQ(file.Size(), 10);
    char buffer[16] = {};
    EXPECT_EQ(file.Read(buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    EXPECT_EQ(file.Position(), 4);
    EXPECT_EQ(file.Seek(-3, File::End), 7);
    // A read past the end gives what there is.
    EXPECT_EQ(file.Read(buffer, 16), 3);
    EXPECT_EQ(std::string(buffer, 3), "789");
    EXPECT_EQ(file.Read(buffer, 1), 0);
    EXPECT_EQ(file.Seek(-1, File::Begin), -1);
    EXPECT_EQ(file.Position(), 10);
    // Opened for reading: writes fail.
    EXPECT_EQ(file.Write("x", 1), -1);
    EXPECT_EQ(file.Read(nullptr, 1), -1);
    EXPECT_EQ(file.Read(buffer, -1), -1);

    File moved = std::move(file);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(moved.IsOpen());
    moved.Close();
    EXPECT_EQ(moved.Read(buffer, 1), -1);
    EXPECT_EQ(moved.Seek(0, File::Begin), -1);
}

TEST_F(DeviceFileTest, OpensOnlyExistingRegularFilesForReading)
{
    File file;
    EXPECT_FALSE(file.Open(u"\\Windows\\Data\\missing.bin", File::Mode::Read));
    EXPECT_FALSE(file.Open(u"\\Windows\\Data", File::Mode::Read));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(platform::fs::IsRegularFile(root + "/Windows/Data/Numbers.bin"));
    EXPECT_FALSE(platform::fs::IsRegularFile(root + "/Windows/Data"));
    EXPECT_FALSE(platform::fs::IsRegularFile(root + "/Windows/Data/missing.bin"));
}

TEST_F(DeviceFileTest, CreateEmptiesAndAppendAddsAtTheEnd)
{
    {
        File file;
        ASSERT_TRUE(file.Open(u"\\windows\\data\\Log.txt", File::Mode::Create));
        EXPECT_EQ(file.Write("abc", 3), 3);
        EXPECT_EQ(file.Size(), 3);
    }
    {
        File file;
        ASSERT_TRUE(file.Open(u"\\windows\\data\\log.txt", File::Mode::Append));
        EXPECT_EQ(file.Position(), 3);
        EXPECT_EQ(file.Write("de", 2), 2);
    }
    std::ifstream in(root + "/Windows/Data/Log.txt", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "abcde");
    File again;
    ASSERT_TRUE(again.Open(u"\\Windows\\Data\\Log.txt", File::Mode::Create));
    EXPECT_EQ(again.Size(), 0);
}

TEST_F(DeviceFileTest, CreateFolderTellsCreatedFromExistingAndFailed)
{
    using platform::fs::FolderResult;
    EXPECT_EQ(platform::fs::CreateFolder(u"\\windows\\Made"), FolderResult::Created);
    EXPECT_TRUE(stdfs::is_directory(root + "/Windows/Made"));
    EXPECT_EQ(platform::fs::CreateFolder(u"\\WINDOWS\\made"), FolderResult::Existed);
    EXPECT_EQ(platform::fs::CreateFolder(u"\\Windows\\No\\Parent"), FolderResult::Failed);
}

TEST_F(DeviceFileTest, MapsAWholeFileAndGivesNothingForAMissingOne)
{
    const platform::fs::MappedFile mapped(u"\\Windows\\DATA\\numbers.bin");
    ASSERT_EQ(mapped.Size(), 10u);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(mapped.Data()), mapped.Size()), "0123456789");
    const platform::fs::MappedFile missing(u"\\Windows\\Data\\none.bin");
    EXPECT_EQ(missing.Data(), nullptr);
    EXPECT_EQ(missing.Size(), 0u);
}

bool ToRedirected(std::u16string_view path, std::u16string &redirected)
{
    if (path != u"\\Windows\\Data\\Numbers.bin" && path != u"\\Windows\\Data\\Other.bin")
        return false;
    redirected = u"\\Windows\\Redirected.bin";
    return true;
}

TEST_F(DeviceFileTest, TheRedirectWinsOnlyWhileItsFileIsThere)
{
    platform::fs::SetOpenRedirect(&ToRedirected);
    EXPECT_EQ(platform::fs::OpenPath(u"\\Windows\\Data\\Numbers.bin"), root + "/Windows/Data/Numbers.bin");
    std::ofstream(root + "/Windows/Redirected.bin", std::ios::binary) << "elsewhere";
    EXPECT_EQ(platform::fs::OpenPath(u"\\Windows\\Data\\Numbers.bin"), root + "/Windows/Redirected.bin");
    File file;
    ASSERT_TRUE(file.Open(u"\\Windows\\Data\\Numbers.bin", File::Mode::Read));
    EXPECT_EQ(file.Size(), 9);
    const platform::fs::MappedFile mapped(u"\\Windows\\Data\\Other.bin");
    EXPECT_EQ(mapped.Size(), 9u);
    platform::fs::SetOpenRedirect(nullptr);
    EXPECT_EQ(platform::fs::OpenPath(u"\\Windows\\Data\\Numbers.bin"), root + "/Windows/Data/Numbers.bin");
}

} // namespace
