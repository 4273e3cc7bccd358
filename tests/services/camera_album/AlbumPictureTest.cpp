// The album's thumbnails of pictures from a memory card: a camera's orientation in
// any integer type, a huge camera JPEG reduced while decoding, and files named like
// pictures that are FIFOs or a sparse gigabyte, refused without waiting or reading.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "AlbumFiles.h"
#include "caps/Session.h"
#include "services/camera_album/CQxvAlbumModule.h"
#include "tests/support/BoundedChild.h"
#include "tests/support/JpegBytes.h"

namespace {

using namespace Trelin::Services::CameraAlbum;
namespace jpeg = testsupport::jpeg;

using albumtest::InPictures;

TEST(AlbumPictureTest, ACameraOrientationStoredAsAnyIntegerTypeTurnsTheThumbnail)
{
    for (const jpeg::ExifType type : {jpeg::ExifType::Short, jpeg::ExifType::Long, jpeg::ExifType::Byte}) {
        SCOPED_TRACE(int(type));
        auto bytes = jpeg::TwoTone(320, 240);
        jpeg::InsertOrientation(bytes, 6, type, type == jpeg::ExifType::Long);
        albumtest::WriteFile(InPictures(u"camera.jpg"), bytes);
        CQxvAlbumModule module;
        std::vector<std::uint8_t> file;
        ASSERT_TRUE(module.GetImageThumbnail(InPictures(u"camera.jpg"), file));
        EXPECT_EQ(240, module.SourceWidth());
        EXPECT_EQ(320, module.SourceHeight());
        // A quarter clockwise: the red top is now on the right.
        EXPECT_TRUE(albumtest::IsBlue(albumtest::BitmapPixel(file, 40, 128)));
        EXPECT_TRUE(albumtest::IsRed(albumtest::BitmapPixel(file, 215, 128)));
    }
}

// Its header claims 22,500 x 33,300 pixels: the album shows it from an eighth of
// that, decoded straight to that size.
TEST(AlbumPictureTest, AHugeCameraJpegGetsAThumbnail)
{
    // Larger than the size from which the album asks for a reduced picture.
    auto bytes = jpeg::HugeHeader(22500, 33300, 700000);
    albumtest::WriteFile(InPictures(u"huge.jpg"), bytes);
    CQxvAlbumModule module;
    std::vector<std::uint8_t> file;
    ASSERT_TRUE(module.GetImageThumbnail(InPictures(u"huge.jpg"), file));
    EXPECT_GT(module.SourceWidth(), 0);
    EXPECT_LT(module.SourceWidth(), module.SourceHeight());
    EXPECT_EQ('B', file[0]);
}

TEST(AlbumPictureTest, AFifoOrAGigabyteFileNamedJpgIsRefusedWithoutWaitingOrReadingIt)
{
    const std::string pipe = platform::fs::HostPath(InPictures(u"pipe.jpg"));
    const std::string huge = platform::fs::HostPath(InPictures(u"gigabyte.jpg"));
    albumtest::WriteFile(InPictures(u"gigabyte.jpg"), jpeg::TwoTone(16, 16));
    ASSERT_EQ(truncate(huge.c_str(), off_t(1) << 30), 0);
    unlink(pipe.c_str());
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    for (const char16_t *name : {u"pipe.jpg", u"gigabyte.jpg"}) {
        const std::u16string path = InPictures(name);
        SCOPED_TRACE(std::string(path.begin(), path.end()));
        const auto outcome = testsupport::RunBounded([&path] {
            caps::Session session;
            CQxvAlbumModule module;
            std::vector<std::uint8_t> file;
            return !session.OpenFromTypedFile(path, platform::imagingkit::FORMAT_JPEG) &&
                   !session.OpenFromMemory(path, platform::imagingkit::FORMAT_JPEG) &&
                   !module.GetImageThumbnail(path, file);
        });
        EXPECT_TRUE(outcome.finished && outcome.passed && outcome.withinMemory) << outcome.Describe();
    }
    unlink(pipe.c_str());
    unlink(huge.c_str());
}

} // namespace
