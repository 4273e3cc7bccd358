// The album's pictures made off the UI thread: thumbnails asked for by index
// arrive on the UI thread in the order asked, a failed one as an empty image, one
// whose item changed meanwhile not at all; a whole picture is turned upright and
// fitted into the box it is asked for; a FIFO is refused without waiting.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "AlbumFolderTest.h"
#include "platform/registry/RegistryApi.h"
#include "services/camera_album/QxvCameraAlbum.h"
#include "tests/support/BoundedChild.h"
#include "tests/support/DeviceTestEnvironment.h"
#include "tests/support/JpegBytes.h"

namespace {

using namespace albumtest;
using namespace Trelin::Services::CameraAlbum;
namespace jpeg = testsupport::jpeg;

// What one Ready event found in the album image.
struct ReadySeen {
    std::int32_t value;
    int width, height, actualWidth, actualHeight;
};

struct ReadyRecorder {
    QxvCameraAlbum *album;
    std::vector<ReadySeen> seen;
    void Run(std::int32_t value)
    {
        seen.push_back({value, album->GetAlbumImage()->GetWidth(), album->GetAlbumImage()->GetHeight(),
                        album->GetActualWidth(), album->GetActualHeight()});
    }
};

// Each picture 16 pixels wider than the one before: a thumbnail's source is told by its width.
class AlbumRequestTest : public AlbumFolderTest {
protected:
    AlbumRequestTest() : AlbumFolderTest(16) {}
};

TEST_F(AlbumRequestTest, ThumbnailsAreMadeOffTheUiThreadAndAnnouncedOnItInOrder)
{
    QxvCameraAlbum album(ui.Get().GetHandle());
    ASSERT_TRUE(album.Init(0));
    ASSERT_EQ(6, album.GetImageCount());
    ReadyRecorder recorder{&album, {}};
    album.OnThumbnailReady.Connect(&recorder, &ReadyRecorder::Run);
    ASSERT_EQ(256, album.GetThumbnailImage(1)->GetWidth());

    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(album.RequestThumbnail(i));
    EXPECT_FALSE(album.RequestThumbnail(6));
    EXPECT_FALSE(album.RequestThumbnail(-1));
    // Nothing was decoded into the album image on this thread, nor announced.
    EXPECT_EQ(256, album.GetAlbumImage()->GetWidth());
    EXPECT_TRUE(recorder.seen.empty());

    ASSERT_TRUE(ui.RunUntil([&] { return recorder.seen.size() == 6; }));
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const ReadySeen &seen = recorder.seen[static_cast<std::size_t>(i)];
        EXPECT_EQ(i, seen.value);
        if (i == 3 || i == 4) {
            EXPECT_EQ(0, seen.width);
        } else {
            EXPECT_EQ(256, seen.width);
            EXPECT_EQ(64 + 16 * i, seen.actualWidth);
            EXPECT_EQ(48, seen.actualHeight);
        }
    }
    // Items that failed stay: other requests may name the later ones by index.
    EXPECT_EQ(6, album.GetImageCount());
}

TEST_F(AlbumRequestTest, AThumbnailWhoseItemChangedMeanwhileIsDropped)
{
    QxvCameraAlbum album(ui.Get().GetHandle());
    ASSERT_TRUE(album.Init(0));
    ReadyRecorder recorder{&album, {}};
    album.OnThumbnailReady.Connect(&recorder, &ReadyRecorder::Run);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(album.RequestThumbnail(i));
    // The indexer lists the folder anew before the thumbnails reach the UI thread.
    WriteMediaList({InPictures(u"p5.jpg") + u":0:0:Photo", InPictures(u"p0.jpg") + u":0:0:Photo"});
    album.MainThreadDBUpdate(1);
    ASSERT_TRUE(album.RequestThumbnail(0));
    // Answered in order: once item 0's new thumbnail is seen, all earlier ones were handled.
    ASSERT_TRUE(ui.RunUntil([&] { return !recorder.seen.empty() && recorder.seen.back().actualWidth == 144; }));
    ASSERT_EQ(1u, recorder.seen.size());
    EXPECT_EQ(0, recorder.seen[0].value);
    EXPECT_EQ(256, recorder.seen[0].width);
}

// Orientation -> the sides fitted into 200 x 300 and where the red top went.
struct UprightTurn {
    int orientation;
    int width, height;
    int redX, redY, blueX, blueY;
};

TEST_F(AlbumRequestTest, APictureIsTurnedUprightAndFittedIntoItsBox)
{
    const UprightTurn turns[] = {
        {1, 200, 150, 100, 20, 100, 130},  // as stored
        {3, 200, 150, 100, 130, 100, 20},  // upside down
        {6, 200, 267, 180, 133, 20, 133},  // a quarter clockwise: the top on the right
        {8, 200, 267, 20, 133, 180, 133},  // a quarter anticlockwise: the top on the left
    };
    for (const UprightTurn &turn : turns) {
        SCOPED_TRACE(turn.orientation);
        auto bytes = jpeg::TwoTone(320, 240);
        if (turn.orientation != 1)
            jpeg::InsertOrientation(bytes, turn.orientation, jpeg::ExifType::Short, false);
        WriteFile(InPictures(u"camera.jpg"), bytes);
        std::vector<std::uint8_t> file;
        int sourceWidth = 0, sourceHeight = 0;
        ASSERT_TRUE(CQxvAlbumModule::MakeUprightPicture(InPictures(u"camera.jpg"), 200, 300, file, sourceWidth,
                                                        sourceHeight));
        ASSERT_EQ(turn.width, file[18] | file[19] << 8);
        ASSERT_EQ(turn.height, file[22] | file[23] << 8);
        EXPECT_TRUE(IsRed(BitmapPixel(file, turn.redX, turn.redY)));
        EXPECT_TRUE(IsBlue(BitmapPixel(file, turn.blueX, turn.blueY)));
        EXPECT_EQ(turn.width < turn.height, sourceWidth < sourceHeight);
    }
}

TEST_F(AlbumRequestTest, APictureRequestIsAnnouncedWithTheUprightPictureOrAFailure)
{
    auto bytes = jpeg::TwoTone(320, 240);
    jpeg::InsertOrientation(bytes, 6, jpeg::ExifType::Long, true);
    WriteFile(InPictures(u"camera.jpg"), bytes);
    QxvCameraAlbum album(ui.Get().GetHandle());
    ReadyRecorder recorder{&album, {}};
    album.OnPictureReady.Connect(&recorder, &ReadyRecorder::Run);
    ASSERT_TRUE(album.RequestPicture(Bstrlib::BString(InPictures(u"camera.jpg")), 480, 640));
    ASSERT_TRUE(ui.RunUntil([&] { return recorder.seen.size() == 1; }));
    EXPECT_EQ(1, recorder.seen[0].value);
    // Upright, and no larger than itself in the larger box.
    EXPECT_EQ(240, recorder.seen[0].width);
    EXPECT_EQ(320, recorder.seen[0].height);
    EXPECT_EQ(240, recorder.seen[0].actualWidth);
    EXPECT_EQ(320, recorder.seen[0].actualHeight);

    ASSERT_TRUE(album.RequestPicture(Bstrlib::BString(InPictures(u"p3.jpg")), 480, 640));
    ASSERT_TRUE(ui.RunUntil([&] { return recorder.seen.size() == 2; }));
    EXPECT_EQ(0, recorder.seen[1].value);
    EXPECT_EQ(0, recorder.seen[1].width);
    EXPECT_FALSE(album.RequestPicture(Bstrlib::BString(u""), 480, 640));
    EXPECT_FALSE(album.RequestPicture(Bstrlib::BString(InPictures(u"camera.jpg")), 0, 640));
}

TEST_F(AlbumRequestTest, AFifoNamedLikeAPictureIsRefusedWithoutWaiting)
{
    const std::string pipe = platform::fs::HostPath(InPictures(u"pipe.jpg"));
    unlink(pipe.c_str());
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const auto outcome = testsupport::RunBounded([] {
        std::vector<std::uint8_t> file;
        int width = 0, height = 0;
        return !CQxvAlbumModule::MakeUprightPicture(InPictures(u"pipe.jpg"), 480, 640, file, width, height) &&
               !CQxvAlbumModule::MakeImageThumbnail(InPictures(u"pipe.jpg"), file, width, height);
    });
    EXPECT_TRUE(outcome.finished && outcome.passed) << outcome.Describe();
    unlink(pipe.c_str());
}

} // namespace
