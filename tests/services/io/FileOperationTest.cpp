// The file calls scripts make: find, delete, move and measure inside the device
// root, and nothing outside it, however the path is written.
#include "services/io/FileOperation.h"
#include "tests/support/ScratchDeviceRoot.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace {

using Bstrlib::BString;
using Trelin::IO::FileOperation;
using testsupport::ScratchDeviceRoot;

class FileOperationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root.Write("Data/thousand.bin", std::string(1000, 'x'));
        root.Write("Data/Full/one.txt", "1");
        root.MakeFolder("Data/Empty");
        // A file beside the root, which no path may reach.
        outside = std::filesystem::path(root.Path()).parent_path() / (std::filesystem::path(root.Path()).filename().string() + "-outside.txt");
        std::ofstream(outside) << "keep";
        // A link inside the root that leads to the root's parent, giving a way out that needs no
        // dots in the path.
        std::filesystem::create_directory_symlink(std::filesystem::path(root.Path()).parent_path(), root.Host("Data/Link"));
    }
    // The file lies beside the scratch root, not in it, so it is removed separately.
    void TearDown() override { std::filesystem::remove(outside); }

    // Widens the name char by char, which suits an ASCII file name.
    std::u16string OutsideName() const
    {
        const std::string name = outside.filename().string();
        return std::u16string(name.begin(), name.end());
    }

    ScratchDeviceRoot root;
    std::filesystem::path outside;
    FileOperation files;
};

// True is no proof that the file exists: a path whose folder is missing gives true as well. False
// stands for a missing file in an existing folder, or for an empty path.
TEST_F(FileOperationTest, FindTellsAMissingFileFromAMissingFolder)
{
    // The file was made as Data/thousand.bin, so the lookup ignores case.
    EXPECT_TRUE(files.FindFile(BString(u"\\data\\THOUSAND.bin")));
    EXPECT_FALSE(files.FindFile(BString(u"\\Data\\none.bin")));
    EXPECT_TRUE(files.FindFile(BString(u"\\Nowhere\\none.bin")));
    EXPECT_FALSE(files.FindFile(BString(u"")));
}

TEST_F(FileOperationTest, MeasuresDeletesAndMoves)
{
    EXPECT_EQ(files.FileSize(BString(u"\\Data\\thousand.bin")), 1000);
    EXPECT_EQ(files.FileSize(BString(u"\\Data\\none.bin")), -1);
    // A folder gives the same -1 as a missing file.
    EXPECT_EQ(files.FileSize(BString(u"\\Data")), -1);

    // Only an empty folder is deleted; one with a file in it is left alone.
    EXPECT_FALSE(files.DelDir(BString(u"\\Data\\Full")));
    EXPECT_TRUE(files.DelDir(BString(u"\\Data\\Empty")));
    EXPECT_FALSE(files.DelDir(BString(u"\\Data\\Empty")));

    // Onto an existing read-only file: it is replaced.
    root.Write("Data/target.bin", "old");
    chmod(root.Host("Data/target.bin").c_str(), 0444);
    EXPECT_TRUE(files.Move(BString(u"\\Data\\thousand.bin"), BString(u"\\Data\\target.bin")));
    // The old content was 3 bytes long, so a size of 1000 shows that the moved file took its
    // place.
    EXPECT_EQ(files.FileSize(BString(u"\\Data\\target.bin")), 1000);
    EXPECT_FALSE(files.FindFile(BString(u"\\Data\\thousand.bin")));
    EXPECT_FALSE(files.Move(BString(u"\\Data\\thousand.bin"), BString(u"\\Data\\again.bin")));

    // Made read-only once more, because the move put another file under this name.
    chmod(root.Host("Data/target.bin").c_str(), 0444);
    EXPECT_TRUE(files.DelFile(BString(u"\\Data\\target.bin")));
    EXPECT_FALSE(files.FindFile(BString(u"\\Data\\target.bin")));
    EXPECT_FALSE(files.DelFile(BString(u"\\Data\\target.bin")));
    // DelFile does not take folders.
    EXPECT_FALSE(files.DelFile(BString(u"\\Data\\Full")));
}

TEST_F(FileOperationTest, PathsLeavingTheRootAreRefused)
{
    const std::u16string up = u"\\..\\" + OutsideName();
    const std::u16string link = u"\\Data\\Link\\" + OutsideName();
    // The routes out are a climb straight from the root, the link, and a climb that first enters
    // Data and then goes up twice.
    for (const std::u16string &path : {up, link, u"\\Data\\..\\..\\" + OutsideName()}) {
        SCOPED_TRACE(std::string(path.begin(), path.end()));
        EXPECT_FALSE(files.FindFile(BString(path)));
        EXPECT_EQ(files.FileSize(BString(path)), -1);
        EXPECT_FALSE(files.DelFile(BString(path)));
        EXPECT_FALSE(files.Move(BString(path), BString(u"\\Data\\taken.txt")));
        // Tried as a destination too, so a file of the device cannot be moved out either.
        EXPECT_FALSE(files.Move(BString(u"\\Data\\Full\\one.txt"), BString(path)));
    }
    EXPECT_FALSE(files.DelDir(BString(u"\\Data\\Link")));
    EXPECT_TRUE(std::filesystem::exists(outside));
    // The refused moves left their source where it was.
    EXPECT_TRUE(files.FindFile(BString(u"\\Data\\Full\\one.txt")));
}

} // namespace
