// Attributes, folder listings, special folders and confinement of device paths.
#include "platform/fs/ConfinedPath.h"
#include "platform/fs/FileAttributes.h"
#include "platform/fs/FileOperations.h"
#include "platform/fs/SpecialFolder.h"
#include "tests/support/ScratchDeviceRoot.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

namespace {

namespace fs = platform::fs;
using testsupport::ScratchDeviceRoot;

// Attributes come from the host file: a leading dot gives hidden, missing write permission gives
// read-only, and NORMAL is reported when nothing else applies.
TEST(FileAttributesTest, AttributesFollowTheFileAndItsName)
{
    ScratchDeviceRoot root;
    root.Write("Windows/Plain.txt", "x");
    root.Write("Windows/.Hidden.lnk", "x");
    root.Write("Windows/Locked.txt", "x");
    chmod(root.Host("Windows/Locked.txt").c_str(), 0444);
    EXPECT_EQ(fs::GetFileAttributes(u"\\Windows\\plain.TXT"), fs::FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(fs::GetFileAttributes(u"\\Windows\\.Hidden.lnk"), fs::FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(fs::GetFileAttributes(u"\\Windows\\Locked.txt"), fs::FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(fs::GetFileAttributes(u"\\Windows"), fs::FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(fs::GetFileAttributes(u"\\Windows\\Missing"), fs::INVALID_FILE_ATTRIBUTES);

    // Both directions are covered: NORMAL has to clear the read-only state and READONLY has to
    // bring it about, each confirmed by reading back.
    EXPECT_TRUE(fs::SetFileAttributes(u"\\Windows\\Locked.txt", fs::FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(fs::GetFileAttributes(u"\\Windows\\Locked.txt"), fs::FILE_ATTRIBUTE_NORMAL);
    EXPECT_TRUE(fs::SetFileAttributes(u"\\Windows\\Plain.txt", fs::FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(fs::GetFileAttributes(u"\\Windows\\Plain.txt"), fs::FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(fs::SetFileAttributes(u"\\Windows\\Missing", fs::FILE_ATTRIBUTE_NORMAL));
}

TEST(FileAttributesTest, ListingNamesEveryEntryAndTakesLinksAsFiles)
{
    ScratchDeviceRoot root;
    root.Write("Windows/Start Menu/A.lnk", "x");
    root.MakeFolder("Windows/Start Menu/Games");
    // Loop leads back to the folder that contains this one, so a walk that entered it as a folder
    // would go round in circles. Listing it without the directory bit keeps such a walk out.
    std::filesystem::create_directory_symlink(root.Host("Windows"), root.Host("Windows/Start Menu/Loop"));
    std::vector<fs::FolderEntry> entries;
    ASSERT_TRUE(fs::ListFolder(u"\\windows\\start menu", entries));
    // Sorted so that the indexes below do not depend on the order in which ListFolder returns the
    // entries.
    std::sort(entries.begin(), entries.end(), [](auto &a, auto &b) { return a.name < b.name; });
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, u"A.lnk");
    EXPECT_EQ(entries[1].name, u"Games");
    EXPECT_TRUE(entries[1].attributes & fs::FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(entries[2].name, u"Loop");
    EXPECT_FALSE(entries[2].attributes & fs::FILE_ATTRIBUTE_DIRECTORY);
    // entries still holds three items here, so the failed call itself has to empty it.
    EXPECT_FALSE(fs::ListFolder(u"\\Nowhere", entries));
    EXPECT_TRUE(entries.empty());
}

TEST(FileAttributesTest, SpecialFoldersAreThereOnlyWhenTheFolderIs)
{
    ScratchDeviceRoot root;
    std::u16string path;
    EXPECT_FALSE(fs::GetSpecialFolderPath(fs::CSIDL_STARTMENU, path));
    // Makes both folders in one go, as Start Menu is the parent of Programs.
    root.MakeFolder("Windows/Start Menu/Programs");
    ASSERT_TRUE(fs::GetSpecialFolderPath(fs::CSIDL_STARTMENU, path));
    EXPECT_EQ(path, u"\\Windows\\Start Menu");
    ASSERT_TRUE(fs::GetSpecialFolderPath(fs::CSIDL_PROGRAMS, path));
    EXPECT_EQ(path, u"\\Windows\\Start Menu\\Programs");
    EXPECT_FALSE(fs::GetSpecialFolderPath(5, path));
}

// ConfinedHostPath refuses a path that climbs above the root, where HostPath stops at the root
// instead. A ".." that stays inside is accepted, as in \Windows\..\Windows\a.txt, and so are names
// that do not exist yet.
TEST(FileAttributesTest, ConfinedPathsStayInsideTheRoot)
{
    ScratchDeviceRoot root;
    root.Write("Windows/a.txt", "x");
    const std::filesystem::path outside = std::filesystem::path(root.Path()).parent_path();
    // Out leads to the parent of the root. The text of \Windows\Out\x never climbs, so only
    // resolving the link shows that it leaves.
    std::filesystem::create_directory_symlink(outside, root.Host("Windows/Out"));
    struct Case {
        const char16_t *path;
        bool inside;
    } cases[] = {
        {u"\\Windows\\a.txt", true},
        {u"\\Windows\\new\\file.txt", true},
        {u"\\Windows\\..\\Windows\\a.txt", true},
        {u"\\..\\etc\\passwd", false},
        {u"\\Windows\\..\\..\\x", false},
        {u"..", false},
        {u"\\Windows\\Out\\x", false},
        {u"\\Windows\\Out", false},
    };
    for (const Case &c : cases) {
        // Narrows each UTF-16 unit to one char, which is enough for the ASCII paths in the table.
        SCOPED_TRACE(std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path)));
        std::string host;
        EXPECT_EQ(fs::ConfinedHostPath(c.path, host), c.inside);
    }
}

TEST(FileAttributesTest, OpenErrorsTellAMissingFileFromAMissingFolder)
{
    ScratchDeviceRoot root;
    root.Write("Windows/a.txt", "12345");
    EXPECT_EQ(fs::OpenForReadError(root.Host("Windows/a.txt")), fs::ERROR_SUCCESS_CODE);
    EXPECT_EQ(fs::OpenForReadError(root.Host("Windows/b.txt")), fs::ERROR_FILE_NOT_FOUND_CODE);
    EXPECT_EQ(fs::OpenForReadError(root.Host("Nowhere/b.txt")), fs::ERROR_PATH_NOT_FOUND_CODE);
    // a.txt is a file standing where a folder is needed, which has to count as a missing path and
    // not as a missing file.
    EXPECT_EQ(fs::OpenForReadError(root.Host("Windows/a.txt/b")), fs::ERROR_PATH_NOT_FOUND_CODE);
    EXPECT_EQ(fs::FileSize(root.Host("Windows/a.txt")), 5);
    // -1 keeps a folder apart from an empty file, whose size is 0.
    EXPECT_EQ(fs::FileSize(root.Host("Windows")), -1);
    EXPECT_FALSE(fs::DeleteFile(root.Host("Windows")));
    // The refused move must leave a.txt where it is, since the next line moves it.
    EXPECT_FALSE(fs::MoveFile(root.Host("Windows/a.txt"), root.Host("Windows")));
    EXPECT_TRUE(fs::MoveFile(root.Host("Windows/a.txt"), root.Host("Windows/c.txt")));
}

} // namespace
