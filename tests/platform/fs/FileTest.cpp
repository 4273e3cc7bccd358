/*
 * Exercises opening, reading, writing and positioning files named by device paths, making folders,
 * and the redirect that can send an open elsewhere. The base fixture lays a ten-byte file below
 * the program's device root and removes it afterwards. A derived fixture adds a folder beside the
 * root whose file must survive, and its tests try to reach that file through links. Results are
 * also checked on the host side with the standard library, so File is not its own only witness.
 */
#include "platform/fs/File.h"

#include "platform/fs/DeviceRoot.h"
#include "platform/fs/FileKind.h"
#include "platform/fs/OpenPath.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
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
        // The redirect outlives a test, also one that stops early at an ASSERT, so it is cleared
        // here and not only in the test that sets it.
        platform::fs::SetOpenRedirect(nullptr);
        // With an error_code, a failed removal does not throw out of TearDown.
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
    // 10 - 3 = 7, which leaves the three bytes "789" for the next read although 16 are asked for.
    EXPECT_EQ(file.Seek(-3, File::End), 7);
    // A read past the end gives what there is.
    EXPECT_EQ(file.Read(buffer, 16), 3);
    EXPECT_EQ(std::string(buffer, 3), "789");
    EXPECT_EQ(file.Read(buffer, 1), 0);
    // A seek to before the start fails and must not move the position, which stays at 10 where the
    // last read ended.
    EXPECT_EQ(file.Seek(-1, File::Begin), -1);
    EXPECT_EQ(file.Position(), 10);
    // Opened for reading: writes fail.
    EXPECT_EQ(file.Write("x", 1), -1);
    // Bad arguments give -1, kept apart from the 0 that means end of file.
    EXPECT_EQ(file.Read(nullptr, 1), -1);
    EXPECT_EQ(file.Read(buffer, -1), -1);

    // Moving hands over the open file. The source has to end up closed, or both objects would
    // close the same file.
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
    // The system lets a folder be opened for reading, so refusing it takes a check of the file's
    // kind.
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
        // log.txt has to find the Log.txt made above. A second file under the new spelling would
        // start at position 0, and the host file would hold only "abc".
        ASSERT_TRUE(file.Open(u"\\windows\\data\\log.txt", File::Mode::Append));
        EXPECT_EQ(file.Position(), 3);
        EXPECT_EQ(file.Write("de", 2), 2);
    }
    std::ifstream in(root + "/Windows/Data/Log.txt", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "abcde");
    File again;
    // Create on an existing file drops the five bytes it held.
    ASSERT_TRUE(again.Open(u"\\Windows\\Data\\Log.txt", File::Mode::Create));
    EXPECT_EQ(again.Size(), 0);
}

TEST_F(DeviceFileTest, CreateFolderTellsCreatedFromExistingAndFailed)
{
    using platform::fs::FolderResult;
    EXPECT_EQ(platform::fs::CreateFolder(u"\\windows\\Made"), FolderResult::Created);
    EXPECT_TRUE(stdfs::is_directory(root + "/Windows/Made"));
    EXPECT_EQ(platform::fs::CreateFolder(u"\\WINDOWS\\made"), FolderResult::Existed);
    // Only the last component is created: the folder No is missing, so the call fails.
    EXPECT_EQ(platform::fs::CreateFolder(u"\\Windows\\No\\Parent"), FolderResult::Failed);
}

// A FIFO or a device where a file belongs would block an open, and with it the
// shell, for good: every way of opening refuses it at once.
TEST_F(DeviceFileTest, NothingButARegularFileIsOpened)
{
    // Opening a FIFO for reading waits for a writer, and there is none here, so without the
    // refusal the test would hang.
    ASSERT_EQ(mkfifo((root + "/Windows/Data/fifo.bin").c_str(), 0600), 0);
    // A link to a device checks that the target's kind counts and not the link's. /dev/zero has no
    // end, so reading all of it would never finish.
    stdfs::create_symlink("/dev/zero", root + "/Windows/Data/device.bin");
    for (const char16_t *path : {u"\\Windows\\Data\\fifo.bin", u"\\Windows\\Data\\device.bin"}) {
        SCOPED_TRACE(std::string(path, path + std::char_traits<char16_t>::length(path)));
        for (File::Mode mode : {File::Mode::Read, File::Mode::Create, File::Mode::Append}) {
            File file;
            EXPECT_FALSE(file.Open(path, mode)) << int(mode);
        }
        std::string bytes;
        EXPECT_FALSE(File::ReadAll(platform::fs::OpenPath(path), bytes));
    }
    // Create was among the modes tried, so this confirms that the FIFO was not replaced by a
    // regular file.
    EXPECT_TRUE(stdfs::is_fifo(root + "/Windows/Data/fifo.bin"));
    std::string bytes;
    ASSERT_TRUE(File::ReadAll(root + "/Windows/Data/Numbers.bin", bytes));
    EXPECT_EQ(bytes, "0123456789");
}

// Writing a log below a folder: nothing a link or another name leads to outside the
// folder is ever created or emptied.
class CreateBelowTest : public DeviceFileTest {
protected:
    // The base SetUp runs first because it sets root, from which outside is derived.
    void SetUp() override
    {
        DeviceFileTest::SetUp();
        // A sibling whose path begins with the root's own text, so comparing bare prefixes would
        // wrongly take it for a path inside the root.
        outside = root + "-outside";
        stdfs::create_directories(outside);
        std::ofstream(outside + "/precious.txt") << "keep";
    }
    void TearDown() override
    {
        std::error_code ignored;
        stdfs::remove_all(root + "/QxvLog", ignored);
        stdfs::remove_all(outside, ignored);
        DeviceFileTest::TearDown();
    }
    // Gives an empty string when the file cannot be opened, so a deletion shows up against "keep"
    // just as a change does.
    std::string Precious() const
    {
        std::ifstream in(outside + "/precious.txt");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string outside;
};

TEST_F(CreateBelowTest, MakesAPrivateFileOrEmptiesItsOwn)
{
    File file;
    // QxvLog does not exist yet, so the call has to make that folder as well as the file. Folders
    // named in the relative part must already be there, which is why Runs is made by hand below.
    ASSERT_TRUE(file.CreateBelow(u"\\QxvLog", u"trace.txt"));
    EXPECT_EQ(file.Write("abc", 3), 3);
    struct stat info {};
    ASSERT_EQ(stat((root + "/QxvLog").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(stat((root + "/QxvLog/trace.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    file.Close();

    stdfs::create_directory(root + "/QxvLog/Runs");
    File again;
    ASSERT_TRUE(again.CreateBelow(u"\\qxvlog", u"TRACE.txt")) << "the same file, in any case";
    // The three bytes written through the first object are gone, so the call emptied the file it
    // found.
    EXPECT_EQ(again.Size(), 0);
    EXPECT_EQ(stdfs::file_size(root + "/QxvLog/trace.txt"), 0u);
    EXPECT_TRUE(File().CreateBelow(u"\\QxvLog", u"runs\\one.txt"));
    EXPECT_TRUE(stdfs::exists(root + "/QxvLog/Runs/one.txt"));
}

TEST_F(CreateBelowTest, RefusesWhatLeadsOutOfTheFolder)
{
    // prepare lays out the log folder for one case, and relative is the name then asked for below
    // it.
    struct Case {
        const char *name;
        std::function<void(const std::string &log, const std::string &outside)> prepare;
        const char16_t *relative;
    };
    const Case cases[] = {
        {"the file is a link", [](auto &log, auto &out) {
             stdfs::create_directories(log);
             stdfs::create_symlink(out + "/precious.txt", log + "/trace.txt");
         }, u"trace.txt"},
        {"the file is a link to a new name", [](auto &log, auto &out) {
             // new.txt does not exist, so creating through this dangling link would make a file
             // outside, which the loop looks for.
             stdfs::create_directories(log);
             stdfs::create_symlink(out + "/new.txt", log + "/trace.txt");
         }, u"trace.txt"},
        {"the file has another name outside", [](auto &log, auto &out) {
             // A hard link is an ordinary regular file with no link to resolve; it differs only in
             // its link count of 2. Emptying it would empty precious.txt too.
             stdfs::create_directories(log);
             stdfs::create_hard_link(out + "/precious.txt", log + "/trace.txt");
         }, u"trace.txt"},
        {"the folder is a link", [](auto &log, auto &out) { stdfs::create_directory_symlink(out, log); },
         u"precious.txt"},
        {"a folder below is a link", [](auto &log, auto &out) {
             stdfs::create_directories(log);
             stdfs::create_directory_symlink(out, log + "/sub");
         }, u"sub\\precious.txt"},
        {"the file is a FIFO", [](auto &log, auto &) {
             stdfs::create_directories(log);
             ASSERT_EQ(mkfifo((log + "/trace.txt").c_str(), 0600), 0);
         }, u"trace.txt"},
        {"the path climbs out", [](auto &, auto &) {}, u"..\\Windows\\Data\\Numbers.bin"},
        {"a folder below is missing", [](auto &, auto &) {}, u"none\\trace.txt"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ignored;
        // Each case starts without a log folder. remove_all deletes links without following them,
        // so clearing up after a case leaves the outside folder intact.
        stdfs::remove_all(root + "/QxvLog", ignored);
        c.prepare(root + "/QxvLog", outside);
        File file;
        EXPECT_FALSE(file.CreateBelow(u"\\QxvLog", c.relative));
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(Precious(), "keep");
        EXPECT_FALSE(stdfs::exists(outside + "/new.txt"));
        // Covers the case that climbs out, whose path ends at this ten-byte file.
        EXPECT_EQ(stdfs::file_size(root + "/Windows/Data/Numbers.bin"), 10u);
    }
}

// Sends two names to one target and leaves redirected untouched for other paths. The comparison is
// exact, so another casing of the same name is not redirected.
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
    // The redirect is set but its target does not exist yet, so the path asked for is used.
    EXPECT_EQ(platform::fs::OpenPath(u"\\Windows\\Data\\Numbers.bin"), root + "/Windows/Data/Numbers.bin");
    std::ofstream(root + "/Windows/Redirected.bin", std::ios::binary) << "elsewhere";
    EXPECT_EQ(platform::fs::OpenPath(u"\\Windows\\Data\\Numbers.bin"), root + "/Windows/Redirected.bin");
    File file;
    ASSERT_TRUE(file.Open(u"\\Windows\\Data\\Numbers.bin", File::Mode::Read));
    // Nine is the length of "elsewhere"; ten would mean the original file was opened.
    EXPECT_EQ(file.Size(), 9);
    std::string other;
    // Other.bin itself does not exist, so a redirect works without the file that was asked for.
    ASSERT_TRUE(File::ReadAll(platform::fs::OpenPath(u"\\Windows\\Data\\Other.bin"), other));
    EXPECT_EQ(other.size(), 9u);
    platform::fs::SetOpenRedirect(nullptr);
    EXPECT_EQ(platform::fs::OpenPath(u"\\Windows\\Data\\Numbers.bin"), root + "/Windows/Data/Numbers.bin");
}

} // namespace
