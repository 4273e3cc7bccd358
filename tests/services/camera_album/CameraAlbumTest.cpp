// The album service: its accessors' neutral answers, thumbnails that skip what
// cannot be shown, and list updates from the indexer's registry value.
#include <gtest/gtest.h>

#include "AlbumFolderTest.h"
#include "platform/process/Program.h"
#include "platform/registry/RegistryApi.h"
#include "services/camera_album/QxvCameraAlbum.h"
#include "tests/support/DebugCapture.h"
#include "tests/support/DeviceTestEnvironment.h"
#include "tests/support/ReplacedDispatcher.h"

namespace {

using namespace albumtest;
using namespace Trelin::Services::CameraAlbum;
namespace reg = platform::registry;

using CameraAlbumTest = AlbumFolderTest;

// Items 3 and 4 cannot be shown, so asking for item 3 moves on to p5.jpg and removes both from the
// list: six items become four, and p5.jpg slides from index 5 to index 3. Any index a caller kept
// from before the call may therefore name another picture or none.
TEST_F(CameraAlbumTest, ThumbnailsSkipAndDropItemsThatCannotBeShown)
{
    QxvCameraAlbum album(ui.Get().GetHandle());
    ASSERT_TRUE(album.Init(0));
    ASSERT_EQ(6, album.GetImageCount());
    tavra::Image *image = album.GetThumbnailImage(3);
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(256, image->GetWidth());
    EXPECT_EQ(4, album.GetImageCount());
    EXPECT_EQ(u"\\My Documents\\My Pictures\\p5.jpg", std::u16string(album.GetImageFilePath(3).view()));
    EXPECT_EQ(64, album.GetActualWidth());
    EXPECT_EQ(48, album.GetActualHeight());
    // An index past the end still gives an image object, one of width 0, so the result can be used
    // without a null check.
    EXPECT_EQ(0, album.GetThumbnailImage(9)->GetWidth());
}

TEST_F(CameraAlbumTest, AccessorsAnswerNeutrallyOutOfRange)
{
    QxvCameraAlbum album(ui.Get().GetHandle());
    EXPECT_EQ(0, album.GetImageCount());
    EXPECT_EQ(1, album.GetEnableSlideshow());
    ASSERT_TRUE(album.Init(0));
    testsupport::DebugCapture capture;
    // A first argument of 0 answers as an integer and 2 as a string. Asked for as the other type,
    // they give an empty string and 0. The error count is taken straight after this one call,
    // before later calls could add to it.
    EXPECT_EQ(u"", std::u16string(album.GetItemPropertyAsString(0, 1).view()));
    EXPECT_EQ(2u, capture.Count(u"ERROR "));
    EXPECT_EQ(0, album.GetItemPropertyAsInt(2, 1));
    EXPECT_EQ(1, album.GetItemPropertyAsInt(0, 1));
    EXPECT_EQ(u"Photo", std::u16string(album.GetItemPropertyAsString(2, 1).view()));
    // With six items, 6 is the first index past the end.
    EXPECT_EQ(-1, album.GetImageFileType(6));
    EXPECT_EQ(u"", std::u16string(album.GetImageFilePath(-1).view()));
    EXPECT_FALSE(album.IsItemPlayable(40));
    // Equal bounds leave a single possible result, while a lower bound above the upper one throws.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(3, album.GetRandom(3, 3));
    EXPECT_THROW(album.GetRandom(4, 3), std::invalid_argument);
}

TEST_F(CameraAlbumTest, ModesStartTheirProgramsAndWatchTheirValues)
{
    // The start log outlives a single album, so it is emptied first; the count of two below must
    // cover this test's starts alone.
    platform::process::ClearStartLog();
    QxvCameraAlbum album(ui.Get().GetHandle());
    EXPECT_FALSE(album.Init(5));
    EXPECT_EQ(0u, album.WatchCount());
    EXPECT_EQ(6, album.GetImageCount()) << "the list is read all the same";
    EXPECT_TRUE(album.Init(1));
    EXPECT_TRUE(album.Init(2));
    EXPECT_EQ(2u, album.WatchCount());
    const auto starts = platform::process::StartLog();
    ASSERT_EQ(2u, starts.size());
    EXPECT_EQ(u"\\windows\\QxvAlbum.exe", starts[0].program);
    EXPECT_EQ((std::vector<std::string>{"-mode:gizmo", "-show:mini"}), starts[0].arguments);
    EXPECT_EQ(u"\\windows\\Pictrove.exe", starts[1].program);
}

TEST_F(CameraAlbumTest, AChangedListIsReloadedAndAnnounced)
{
    QxvCameraAlbum album(ui.Get().GetHandle());
    ASSERT_TRUE(album.Init(0));
    std::vector<std::int32_t> updates;
    struct Recorder {
        std::vector<std::int32_t> *updates;
        void Run(std::int32_t n) { updates->push_back(n); }
    } recorder{&updates};
    album.OnDBUpdate.Connect(&recorder, &Recorder::Run);
    // The list is written before the registry value, because the value's change is what sets off
    // the reload; the other way round, the old list could be read.
    WriteMediaList({u"\\My Documents\\My Pictures\\p0.jpg"});
    reg::SetDWORD(reg::HKEY_LOCAL_MACHINE, QxvCameraAlbum::kAlbumKey, u"tickcount", 77);
    ASSERT_TRUE(ui.RunUntil([&] { return !updates.empty(); }));
    EXPECT_EQ(1, updates[0]);
    EXPECT_EQ(1, album.GetImageCount());
}

TEST_F(CameraAlbumTest, AnUpdateQueuedForAGoneAlbumDoesNotRun)
{
    auto album = std::make_unique<QxvCameraAlbum>(ui.Get().GetHandle());
    // The wake count taken here proves that an update really was queued. Without that check the
    // test would also pass if nothing had been posted.
    const std::size_t before = ui.Wakes();
    album->OnRegistryChange();
    ASSERT_GT(ui.Wakes(), before);
    testsupport::DebugCapture capture;
    // The album must go while its update is still queued, so this comes before ProcessAll. The
    // update's name missing from the debug output then shows that it did not run.
    album.reset();
    ui.Get().ProcessAll();
    EXPECT_FALSE(capture.Contains(u"MainThreadDBUpdate"));
}

// The album may outlive the dispatcher it was made with: a registry change that
// comes later, and the album's own end, reach no dispatcher made in its place, and
// it takes no request it could not answer.
TEST_F(CameraAlbumTest, NothingReachesADispatcherMadeWhereItsOwnWas)
{
    ReplacedDispatcher dispatchers;
    auto album = std::make_unique<QxvCameraAlbum>(dispatchers.Get().GetHandle());
    ASSERT_TRUE(album->Init(0));
    dispatchers.Replace();
    // The next dispatcher hands out the same ids: an entry of the id the album
    // took must not be cancelled by the album's end.
    constexpr int kIds = 16;
    int ran = 0;
    for (std::uint32_t id = 0; id < kIds; ++id)
        dispatchers.Get().Post(id, [&] { ++ran; });
    album->OnRegistryChange();
    EXPECT_FALSE(album->RequestThumbnail(0));
    EXPECT_FALSE(album->RequestPicture(album->GetImageFilePath(0), 64, 48));
    // The album ends while all 16 entries are still queued, since only a waiting entry can be
    // cancelled. A post by the album would make the first count 17, and one wrongly cancelled
    // entry would leave ran at 15.
    album.reset();
    EXPECT_EQ(dispatchers.PostsReachingTheNextOne(), kIds) << "the album posted to the next dispatcher";
    dispatchers.Get().ProcessAll();
    EXPECT_EQ(ran, kIds) << "the album cancelled an entry of the next dispatcher";
}

} // namespace
