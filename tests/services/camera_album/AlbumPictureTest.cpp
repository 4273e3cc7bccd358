// The album's thumbnails of pictures from a memory card: a camera's orientation in
// any integer type, a huge camera JPEG reduced while decoding, and files named like
// pictures that are FIFOs or a sparse gigabyte, refused without waiting or reading;
// a picture opened large, decoded once to the size shown and reported at its own.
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

// A picture of one-pixel columns, alternately red and blue: any scaling blends them.
std::vector<std::uint8_t> Stripes(int width, int height, FREE_IMAGE_FORMAT format)
{
    FIBITMAP *dib = FreeImage_Allocate(width, height, 24);
    for (int y = 0; y < height; ++y) {
        BYTE *row = FreeImage_GetScanLine(dib, y);
        for (int x = 0; x < width; ++x) {
            row[x * 3 + FI_RGBA_RED] = x % 2 ? 0 : 255;
            row[x * 3 + FI_RGBA_GREEN] = 0;
            row[x * 3 + FI_RGBA_BLUE] = x % 2 ? 255 : 0;
        }
    }
    if (format == FIF_GIF) {
        FIBITMAP *indexed = FreeImage_ColorQuantize(dib, FIQ_WUQUANT);
        FreeImage_Unload(dib);
        dib = indexed;
    }
    FIMEMORY *memory = FreeImage_OpenMemory();
    FreeImage_SaveToMemory(format, dib, memory, 0);
    BYTE *data = nullptr;
    DWORD size = 0;
    FreeImage_AcquireMemory(memory, &data, &size);
    std::vector<std::uint8_t> bytes(data, data + size);
    FreeImage_CloseMemory(memory);
    FreeImage_Unload(dib);
    return bytes;
}

// A picture in a box: the size it is shown at, and its own size as reported.
struct FitCase {
    const char *what;
    std::vector<std::uint8_t> bytes;
    int boxWidth, boxHeight;
    int shownWidth, shownHeight; // never more than the picture, fitted into the box
    int ownWidth, ownHeight;     // upright
    bool exact;                  // shown pixel for pixel
};

TEST(AlbumPictureTest, AnOpenedPictureIsDecodedOnceToItsShownSizeAndReportsItsOwnSize)
{
    auto turned = [](int width, int height, int orientation) {
        auto bytes = jpeg::TwoTone(width, height);
        jpeg::InsertOrientation(bytes, orientation, jpeg::ExifType::Short, false);
        return bytes;
    };
    const FitCase cases[] = {
        {"a small GIF in a large box", Stripes(150, 61, FIF_GIF), 480, 640, 150, 61, 150, 61, true},
        {"a small PNG in a large box", Stripes(150, 61, FIF_PNG), 480, 640, 150, 61, 150, 61, true},
        {"a small PNG as tall as the box", Stripes(61, 640, FIF_PNG), 480, 640, 61, 640, 61, 640, true},
        {"a wide photo", jpeg::TwoTone(2000, 900), 480, 640, 480, 216, 2000, 900, false},
        {"a tall photo", jpeg::TwoTone(900, 2000), 480, 640, 288, 640, 900, 2000, false},
        {"a wide photo in a wide box", jpeg::TwoTone(2000, 900), 640, 480, 640, 288, 2000, 900, false},
        {"a photo held on its side, clockwise", turned(1600, 1200, 6), 480, 640, 480, 640, 1200, 1600, false},
        {"a photo held on its side, anticlockwise", turned(1600, 1200, 8), 640, 480, 360, 480, 1200, 1600, false},
        {"a small photo upside down", turned(320, 240, 3), 480, 640, 320, 240, 320, 240, false},
        {"a small photo on its side", turned(300, 100, 6), 480, 640, 100, 300, 100, 300, false},
    };
    for (const FitCase &c : cases) {
        SCOPED_TRACE(c.what);
        albumtest::WriteFile(InPictures(u"fit.pic"), c.bytes);
        std::vector<std::uint8_t> file;
        int ownWidth = 0, ownHeight = 0;
        ASSERT_TRUE(CQxvAlbumModule::MakeUprightPicture(InPictures(u"fit.pic"), c.boxWidth, c.boxHeight, file, ownWidth,
                                                        ownHeight));
        const int shownWidth = file[18] | file[19] << 8, shownHeight = file[22] | file[23] << 8;
        EXPECT_EQ(c.ownWidth, ownWidth);
        EXPECT_EQ(c.ownHeight, ownHeight);
        EXPECT_EQ(c.shownWidth, shownWidth);
        EXPECT_EQ(c.shownHeight, shownHeight);
        EXPECT_LE(shownWidth, ownWidth);
        EXPECT_LE(shownHeight, ownHeight);
        EXPECT_LE(shownWidth, c.boxWidth);
        EXPECT_LE(shownHeight, c.boxHeight);
        if (c.exact) {
            int blended = 0;
            for (int x = 0; x < shownWidth; ++x) {
                const std::uint16_t p = albumtest::BitmapPixel(file, x, shownHeight / 2);
                blended += x % 2 ? !albumtest::IsBlue(p) : !albumtest::IsRed(p);
            }
            EXPECT_EQ(0, blended);
        }
    }
}

} // namespace
