/*
 * Writes a hotlist file into a temporary device root and lets the loader read it by its device
 * path. The tests cover what happens around the parsing: skipping a byte order mark, refusing
 * files that are missing, empty or too large, and telling from the write time whether the file has
 * changed since the last load. Write times are set by hand where the order of changes matters.
 */
#include "services/favorites/OperaFavoriteLoader.h"
#include "tests/support/TempDeviceRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace Trelin::Services::WebFavorites;

const std::string kHotlist = "Opera Hotlist version 2.0\nOptions: encoding=utf8, version=3\n\n"
                             "#URL\n\tID=1\n\tNAME=One\n\tURL=https://one.example/\n\n"
                             "#URL\n\tID=2\n\tNAME=Two\n\tURL=https://two.example/\n";

class OperaFavoriteLoaderTest : public ::testing::Test {
protected:
    // The stream is a temporary, so the file is closed before its time is set. Closing it later
    // could write again and move the time.
    void Write(const std::string &bytes, std::filesystem::file_time_type when)
    {
        const std::filesystem::path path = std::filesystem::path(root.Path()) / "hotlist.adr";
        std::ofstream(path, std::ios::binary) << bytes;
        std::filesystem::last_write_time(path, when);
    }
    void Write(const std::string &bytes) { Write(bytes, std::filesystem::file_time_type::clock::now()); }
    std::filesystem::path File() const { return std::filesystem::path(root.Path()) / "hotlist.adr"; }

    testsupport::TempDeviceRoot root;
    // The device path names the same file that File() gives below the temporary root.
    OperaFavoriteLoader loader{u"\\hotlist.adr"};
};

TEST_F(OperaFavoriteLoaderTest, ByteOrderMarkIsSkipped)
{
    Write("\xEF\xBB\xBF" + kHotlist);
    auto withMark = loader.Load();
    ASSERT_TRUE(withMark);
    EXPECT_EQ(withMark->GetCount(), 2);
    Write(kHotlist);
    // A maximum of 1 cuts the two bookmarks to one, so this result cannot be mistaken for the
    // earlier one.
    auto without = loader.Load(false, 1);
    ASSERT_TRUE(without);
    EXPECT_EQ(without->GetCount(), 1);
}

TEST_F(OperaFavoriteLoaderTest, MissingEmptyOrOversizedFilesGiveNoResult)
{
    EXPECT_FALSE(loader.Load());
    Write("");
    EXPECT_FALSE(loader.Load());
    // Two of the three bytes of the mark: too short to be skipped as one and no valid head either.
    Write("\xEF\xBB");
    EXPECT_FALSE(loader.Load());
    std::string huge = kHotlist;
    // One byte over the limit. The padding is blank lines after valid bookmarks, so the size is
    // the reason for the refusal.
    huge.resize(OperaFavoriteLoader::kMaximumFileSize + 1, '\n');
    Write(huge);
    EXPECT_FALSE(loader.Load());
}

TEST_F(OperaFavoriteLoaderTest, StalenessFollowsTheFilesWriteTime)
{
    // Nothing loaded yet: stale while the file is there.
    EXPECT_FALSE(loader.IsDataStaleSinceLoad());
    // Times an hour back and five seconds apart make the change visible however coarse the file
    // system's clock is or however fast the test runs.
    const auto then = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    Write(kHotlist, then);
    EXPECT_TRUE(loader.IsDataStaleSinceLoad());
    ASSERT_TRUE(loader.Load());
    EXPECT_FALSE(loader.IsDataStaleSinceLoad());
    Write(kHotlist, then + std::chrono::seconds(5));
    EXPECT_TRUE(loader.IsDataStaleSinceLoad());
    std::filesystem::remove(File());
    // A file that is gone does not count as stale, even after a successful load.
    EXPECT_FALSE(loader.IsDataStaleSinceLoad());
}

} // namespace
