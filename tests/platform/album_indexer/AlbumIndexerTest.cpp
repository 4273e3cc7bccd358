// The album's indexer as a process: the pictures folder listed newest first in the
// album's media list (UTF-16, what the album reads), names the list cannot hold
// left out, the album told through its registry value; a list held by another
// program for too long refused without writing; and a list whose folders lead out
// of the device root refused without making anything there.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/fs/CePath.h"
#include "platform/process/Program.h"
#include "platform/process/ProgramTable.h"
#include "platform/process/WaitableMutex.h"
#include "platform/registry/RegistryApi.h"
#include "platform/text/Utf.h"

namespace {

namespace fs = std::filesystem;
namespace reg = platform::registry;
constexpr char16_t kAlbumKey[] = u"\\Software\\Qxv\\QxvAlbum";
constexpr char16_t kList[] = u"\\Application Data\\Qxv\\Qxv ALBUM\\PX_MediaList.db";

void Touch(const std::u16string &cePath, int ageSeconds)
{
    const fs::path host = platform::fs::HostPath(cePath);
    fs::create_directories(host.parent_path());
    std::ofstream(host, std::ios::binary) << "picture";
    fs::last_write_time(host, fs::file_time_type::clock::now() - std::chrono::seconds(ageSeconds));
}

// The list's lines, as the album reads them.
std::vector<std::u16string> ListLines()
{
    std::ifstream in(platform::fs::HostPath(kList), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::u16string text;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
    std::vector<std::u16string> lines;
    std::size_t start = text.empty() || text[0] != u'\xFEFF' ? 0 : 1;
    for (std::size_t end; (end = text.find(u"\r\n", start)) != std::u16string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

int RunIndexer()
{
    platform::process::ProgramTable::Instance().Map(u"\\Windows\\Pictrove.exe",
                                                    platform::text::FromUtf8(TRELIN_ALBUM_INDEXER));
    const auto started = platform::process::StartProgram(u"\\Windows\\Pictrove.exe", std::vector<std::u16string>{});
    EXPECT_TRUE(started) << started.message;
    int code = -1;
    EXPECT_TRUE(platform::process::WaitForProgram(started.pid, 30000, &code));
    return code;
}

TEST(AlbumIndexerTest, ListsThePicturesFolderNewestFirstAndTellsTheAlbum)
{
    fs::remove_all(platform::fs::HostPath(u"\\My Documents"));
    Touch(u"\\My Documents\\My Pictures\\old.jpg", 300);
    Touch(u"\\My Documents\\My Pictures\\new.PNG", 10);
    Touch(u"\\My Documents\\My Pictures\\Trip\\clip.mp4", 100);
    Touch(u"\\My Documents\\My Pictures\\notes.txt", 5);
    Touch(u"\\My Documents\\My Pictures\\a:b.jpg", 5);
    Touch(u"\\My Documents\\My Pictures\\" + std::u16string(250, u'x') + u".jpg", 5);
    reg::SetDWORD(reg::HKEY_LOCAL_MACHINE, kAlbumKey, u"tickcount", 0);

    ASSERT_EQ(0, RunIndexer());
    EXPECT_EQ((std::vector<std::u16string>{u"\\My Documents\\My Pictures\\new.PNG:0:0:Photo",
                                           u"\\My Documents\\My Pictures\\Trip\\clip.mp4:0:0:Video",
                                           u"\\My Documents\\My Pictures\\old.jpg:0:0:Photo"}),
              ListLines());
    std::uint32_t tick = 0;
    ASSERT_EQ(reg::ERROR_SUCCESS, reg::GetDWORD(reg::HKEY_LOCAL_MACHINE, kAlbumKey, u"tickcount", tick));
    EXPECT_NE(0u, tick);

    // Emptied, the folder gives an empty list, not the old one.
    fs::remove_all(platform::fs::HostPath(u"\\My Documents\\My Pictures"));
    ASSERT_EQ(0, RunIndexer());
    EXPECT_TRUE(ListLines().empty());
}

TEST(AlbumIndexerTest, AListHeldTooLongIsLeftAlone)
{
    Touch(u"\\My Documents\\My Pictures\\one.jpg", 1);
    fs::remove(platform::fs::HostPath(kList));
    auto held = platform::process::WaitableMutex::Open(u"CAMERA_ALBUM_MUTEX");
    ASSERT_TRUE(held && held->Wait(0));
    EXPECT_EQ(1, RunIndexer());
    EXPECT_FALSE(fs::exists(platform::fs::HostPath(kList)));
    held->Release();
    EXPECT_EQ(0, RunIndexer());
    EXPECT_EQ(1u, ListLines().size());
}

// "Application Data" linked to a folder outside the device: the list's folders are
// made through real folders of the root only, so nothing is made there.
TEST(AlbumIndexerTest, AListWhoseFolderLinksOutOfTheRootIsRefused)
{
    Touch(u"\\My Documents\\My Pictures\\one.jpg", 1);
    const fs::path data = platform::fs::HostPath(u"\\Application Data");
    fs::remove_all(data);
    std::string outside = (fs::temp_directory_path() / "trelin-outside-XXXXXX").string();
    ASSERT_NE(mkdtemp(outside.data()), nullptr);
    fs::create_directory_symlink(outside, data);

    EXPECT_NE(0, RunIndexer());
    EXPECT_TRUE(fs::is_empty(outside)) << "the indexer made its folders outside the device root";

    fs::remove(data);
    fs::remove_all(outside);
    EXPECT_EQ(0, RunIndexer());
    EXPECT_EQ(1u, ListLines().size());
}

} // namespace
