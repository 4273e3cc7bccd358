// The album's media list (under its mutex) and its thumbnails.
#include <gtest/gtest.h>

#include "AlbumFiles.h"
#include "caps/Session.h"
#include "platform/imaging/PictureDecoder.h"
#include "platform/imaging/PixelBuffer.h"
#include "platform/process/WaitableMutex.h"
#include "services/camera_album/CQxvAlbumModule.h"
#include "services/camera_album/MediaListReader.h"
#include "tests/support/DebugCapture.h"

namespace {

using namespace albumtest;
using namespace Trelin::Services::CameraAlbum;

// Tests the album module over a real folder: SetUp empties My Documents and writes small pictures,
// clips and GIFs. The list tests write a media list naming those files, call LoadMediaList and
// read Items and SlideshowFlag; the thumbnail test reads the returned bitmap's bytes. The tests
// outside the fixture check the steps that need no folder listing: kind by extension, framing,
// decoded sizes, the capture session and the bitmap file.
class AlbumModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::remove_all(platform::fs::HostPath(u"\\My Documents"));
        WriteFile(u"\\My Documents\\My Pictures\\a.jpg", TwoToneJpeg(64, 48));
        WriteFile(u"\\My Documents\\My Pictures\\b.JPG", TwoToneJpeg(64, 48));
        // The clips hold three meaningless bytes. Listing looks at a clip's extension and whether
        // the file exists, not at its content.
        WriteFile(u"\\My Documents\\My Pictures\\clip.WMV", {1, 2, 3});
        WriteFile(u"\\My Documents\\My Pictures\\clip.3gp", {1, 2, 3});
        WriteFile(u"\\My Documents\\My Pictures\\moving.gif", Gif(2));
        WriteFile(u"\\My Documents\\My Pictures\\still.gif", Gif(1));
    }
    CQxvAlbumModule module;
};

TEST_F(AlbumModuleTest, LinesBecomeItemsOfTheirKind)
{
    // A line is a path followed by up to three properties, split at colons. In the 3gp line the
    // leading and doubled colons give no empty fields, so the path is still found and 7 becomes
    // the first property.
    WriteMediaList({u"\\My Documents\\My Pictures\\a.jpg:1:2:Holiday", u"\\My Documents\\My Pictures\\clip.WMV:0:0:x",
                    u"\\My Documents\\My Pictures\\gone.jpg:1:1:y", u"::\\My Documents\\My Pictures\\clip.3gp::7",
                    u"\\My Documents\\My Pictures\\moving.gif", u"\\My Documents\\My Pictures\\still.gif:3"});
    ASSERT_TRUE(module.LoadMediaList());
    const auto &items = module.Items();
    ASSERT_EQ(4u, items.size()) << "wmv and missing files are not listed";
    EXPECT_EQ(u"\\My Documents\\My Pictures\\a.jpg", items[0].path);
    EXPECT_EQ(1, items[0].property0);
    EXPECT_EQ(2, items[0].property1);
    EXPECT_EQ(u"Holiday", items[0].property2);
    EXPECT_EQ(KIND_PICTURE, items[0].kind);
    EXPECT_EQ(KIND_VIDEO, items[1].kind);
    EXPECT_EQ(7, items[1].property0);
    EXPECT_EQ(1, items[1].playable);
    EXPECT_EQ(KIND_GIF, items[2].kind);
    EXPECT_EQ(1, items[2].playable);
    EXPECT_EQ(0, items[3].playable);
    EXPECT_EQ(3, items[3].property0);
    // The flag is 1 because the list holds a plain picture, a.jpg; a list of GIFs alone leaves it
    // 0.
    EXPECT_EQ(1, module.SlideshowFlag());
}

TEST_F(AlbumModuleTest, ReadingStopsAtAnEmptyLineAndAtNinetyNineItems)
{
    // The empty line ends the list, so the a.jpg after it is not read and two items remain.
    WriteMediaList({u"\\My Documents\\My Pictures\\a.jpg", u"\\My Documents\\My Pictures\\b.JPG", u"",
                    u"\\My Documents\\My Pictures\\a.jpg"});
    ASSERT_TRUE(module.LoadMediaList());
    EXPECT_EQ(2u, module.Items().size());

    // The same path 150 times also shows that duplicates are kept: each line makes its own item
    // until the limit of 99.
    WriteMediaList(std::vector<std::u16string>(150, u"\\My Documents\\My Pictures\\still.gif"));
    ASSERT_TRUE(module.LoadMediaList());
    EXPECT_EQ(99u, module.Items().size());
    EXPECT_EQ(0, module.SlideshowFlag()) << "no picture of kind 0";
}

TEST_F(AlbumModuleTest, APathLongerThanAnItemHoldsIsSkipped)
{
    // Must exist before the load, since it catches the debug text written during it.
    testsupport::DebugCapture capture;
    // The path is 1 + 300 + 4 = 305 characters long. No such file exists, so the item count alone
    // would not show that the length was noticed; the captured text does. The line after it is
    // still read.
    WriteMediaList({u"\\" + std::u16string(300, u'p') + u".jpg:1:1", u"\\My Documents\\My Pictures\\a.jpg"});
    ASSERT_TRUE(module.LoadMediaList());
    ASSERT_EQ(1u, module.Items().size());
    EXPECT_TRUE(capture.Contains(u"media list line of"));
}

TEST_F(AlbumModuleTest, ABusyMutexOrMissingFileKeepsThePreviousList)
{
    WriteMediaList({u"\\My Documents\\My Pictures\\a.jpg"});
    ASSERT_TRUE(module.LoadMediaList());
    auto writer = platform::process::WaitableMutex::Open(CQxvAlbumModule::kMutexName);
    // Takes the mutex the way a program writing the list would, without waiting. While it is held,
    // LoadMediaList gives up and leaves the items as they were.
    ASSERT_TRUE(writer && writer->Wait(0));
    WriteMediaList({u"\\My Documents\\My Pictures\\a.jpg", u"\\My Documents\\My Pictures\\b.JPG"});
    EXPECT_FALSE(module.LoadMediaList());
    EXPECT_EQ(1u, module.Items().size());
    writer->Release();
    // The same file now loads, so the earlier refusal came from the mutex alone.
    EXPECT_TRUE(module.LoadMediaList());
    EXPECT_EQ(2u, module.Items().size());
    std::filesystem::remove(platform::fs::HostPath(CQxvAlbumModule::kMediaListPath));
    EXPECT_FALSE(module.LoadMediaList());
    EXPECT_EQ(2u, module.Items().size());
}

TEST(MediaKindTest, KindsByExtension)
{
    // Case does not matter, and the whole extension must match: "wmvx" is not "wmv". A name with
    // an unknown extension, or none, counts as a picture.
    for (auto [path, kind] : std::vector<std::pair<std::u16string, MediaKind>>{
             {u"a.WMV", KIND_NOT_LISTED}, {u"a.avi", KIND_VIDEO}, {u"a.3G2", KIND_VIDEO}, {u"a.mp4", KIND_VIDEO},
             {u"a.Gif", KIND_GIF}, {u"a.jpeg", KIND_PICTURE}, {u"noext", KIND_PICTURE}, {u"a.wmvx", KIND_PICTURE}})
        EXPECT_EQ(kind, GetMediaKind(path)) << std::string(path.begin(), path.end());
    EXPECT_TRUE(IsAnimatedGif(Gif(2).data(), Gif(2).size()));
    EXPECT_FALSE(IsAnimatedGif(Gif(1).data(), Gif(1).size()));
    const auto cut = Gif(2);
    // The last 12 bytes are the end marker and 11 of the second image's 15 bytes. Four bytes of
    // that image remain, which is not enough to count it.
    EXPECT_FALSE(IsAnimatedGif(cut.data(), cut.size() - 12)) << "the second image runs out of data";
}

TEST(FramingTest, CropsToSupportedShapes)
{
    struct Case {
        int w, h;
        int cropW, cropH, outW, outH;
    };
    // A shape that is too wide or too tall loses part of its long side: 2000 x 900 keeps 1200 x
    // 900, and 1000 x 1000 keeps 1000 x 750. Each output side is 128 or 256.
    for (const Case &c : {Case{1600, 1200, 1600, 1200, 256, 256}, Case{2000, 900, 1200, 900, 256, 128},
                          Case{1000, 1000, 1000, 750, 256, 256}, Case{900, 2000, 900, 1485, 128, 256},
                          Case{1200, 1600, 1200, 1600, 256, 256}, Case{3000, 1000, 2933, 1000, 256, 128}}) {
        const auto f = CQxvAlbumModule::FrameFor(c.w, c.h);
        EXPECT_EQ(c.cropW, f.cropWidth) << c.w << "x" << c.h;
        EXPECT_EQ(c.cropH, f.cropHeight) << c.w << "x" << c.h;
        // The crop is centred with whole-number division: for 900 x 2000 the top offset is (2000 -
        // 1485) / 2 = 257.
        EXPECT_EQ((c.w - c.cropW) / 2, f.cropX);
        EXPECT_EQ((c.h - c.cropH) / 2, f.cropY);
        EXPECT_EQ(c.outW, f.outWidth);
        EXPECT_EQ(c.outH, f.outHeight);
    }
    int w = 0, h = 0;
    // The shorter side becomes 256 and the other follows, rounded down: 1024 * 256 / 768 = 341.
    caps::Session::DecodedSize(1024, 768, 256, w, h);
    EXPECT_EQ(341, w);
    EXPECT_EQ(256, h);
    caps::Session::DecodedSize(600, 800, 256, w, h);
    EXPECT_EQ(256, w);
    EXPECT_EQ(341, h);
}

TEST_F(AlbumModuleTest, ThumbnailsAreFramedAndShownUpright)
{
    WriteFile(u"\\My Documents\\My Pictures\\turned.jpg", TwoToneJpeg(1600, 1200, 6));
    std::vector<std::uint8_t> file;
    ASSERT_TRUE(module.GetImageThumbnail(u"\\My Documents\\My Pictures\\turned.jpg", file));
    // The file is stored as 1600 x 1200 with orientation 6. The reported size is that of the
    // turned picture, so the sides are swapped.
    EXPECT_EQ(1200, module.SourceWidth());
    EXPECT_EQ(1600, module.SourceHeight());
    // Two bytes for each of 256 x 256 pixels, after 66 bytes of headers and colour masks.
    ASSERT_EQ(256u * 256 * 2 + 66, file.size());
    EXPECT_EQ('B', file[0]);
    // Turned a quarter clockwise: the red top is now on the right.
    EXPECT_TRUE(IsBlue(BitmapPixel(file, 40, 128))) << BitmapPixel(file, 40, 128);
    EXPECT_TRUE(IsRed(BitmapPixel(file, 215, 128))) << BitmapPixel(file, 215, 128);
    // The left column and the bottom row are white, not picture: the thumbnail has a light edge.
    EXPECT_EQ(0xFFFF, BitmapPixel(file, 0, 100));
    EXPECT_EQ(0xFFFF, BitmapPixel(file, 100, 255));

    WriteFile(u"\\My Documents\\My Pictures\\wide.jpg", TwoToneJpeg(2000, 900));
    ASSERT_TRUE(module.GetImageThumbnail(u"\\My Documents\\My Pictures\\wide.jpg", file));
    EXPECT_EQ(2000, module.SourceWidth());
    EXPECT_EQ(256u * 128 * 2 + 66, file.size());
    EXPECT_TRUE(IsRed(BitmapPixel(file, 128, 20)));
    EXPECT_TRUE(IsBlue(BitmapPixel(file, 128, 110)));

    WriteFile(u"\\My Documents\\My Pictures\\png.png", TwoToneJpeg(300, 300, 0, FIF_PNG));
    ASSERT_TRUE(module.GetImageThumbnail(u"\\My Documents\\My Pictures\\png.png", file));
    EXPECT_TRUE(IsRed(BitmapPixel(file, 128, 10)));

    // The start of a JPEG header with no image data behind it, so the file exists but cannot be
    // decoded.
    WriteFile(u"\\My Documents\\My Pictures\\broken.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0});
    EXPECT_FALSE(module.GetImageThumbnail(u"\\My Documents\\My Pictures\\broken.jpg", file));
    EXPECT_FALSE(module.GetImageThumbnail(u"\\My Documents\\My Pictures\\none.jpg", file));
    EXPECT_FALSE(module.GrabVideoThumbnail(u"\\My Documents\\My Pictures\\clip.3gp", file));
}

TEST(SessionTest, AFailedOpenLeavesTheSessionClosed)
{
    WriteFile(u"\\s\\ok.jpg", TwoToneJpeg(40, 30));
    caps::Session session;
    ASSERT_TRUE(session.OpenFromFile(u"\\s\\ok.jpg", platform::imagingkit::FORMAT_JPEG));
    EXPECT_EQ(40, session.Width());
    // The session still has ok.jpg open here. The failed open must drop it as well, so the size
    // reads 0 and not the old 40 x 30.
    EXPECT_FALSE(session.OpenFromFile(u"\\s\\missing.jpg", platform::imagingkit::FORMAT_JPEG));
    EXPECT_FALSE(session.IsOpen());
    EXPECT_EQ(0, session.Width());
    EXPECT_EQ(0, session.Height());
    // A small picture is enlarged: 30 becomes 256 and 40 becomes 40 * 256 / 30 = 341.
    ASSERT_TRUE(session.OpenFromDecodedBuffer(u"\\s\\ok.jpg", 256));
    EXPECT_EQ(341, session.Width());
    EXPECT_EQ(256, session.Height());

    caps::Buffer buffer;
    EXPECT_FALSE(buffer.Allocate(0, 10));
    EXPECT_EQ(0u, buffer.size);
    EXPECT_EQ(0u, buffer.bytesPerRow);
    // Freeing after a refused Allocate is allowed, and the buffer can be used again.
    buffer.Free();
    ASSERT_TRUE(buffer.Allocate(3, 2));
    // Three pixels take 6 bytes, padded to 8; two rows make 16.
    EXPECT_EQ(8u, buffer.bytesPerRow);
    EXPECT_EQ(16u, buffer.size);
}

} // namespace

// The album hands the engine its pictures as 16-bit bitmaps; a bitmap's rows are
// padded to four bytes, so one of an odd width (a tall photo fitted to the screen)
// reads back whole, each pixel where it was.
TEST(AlbumBitmapTest, ABitmapOfAnyWidthReadsBackPixelForPixel)
{
    // Widths 203, 1 and 3 need two bytes of padding per row in the file; 204 and 2 need none.
    for (const int width : {203, 204, 1, 2, 3}) {
        SCOPED_TRACE(width);
        const int height = 5;
        // The source rows carry 6 spare bytes, a different row length from the file's, so the copy
        // must step by the length it is given.
        const std::uint32_t bytesPerRow = std::uint32_t(width) * 2 + 6;
        std::vector<std::uint8_t> pixels(std::size_t(bytesPerRow) * height, 0);
        // Red at the top left, blue at the bottom right, the rest black.
        pixels[0] = 0x00, pixels[1] = 0xF8;
        // For width 3 a row is 12 bytes, and the last pixel starts at 4 * 12 + 2 * 2 = 52.
        const std::size_t last = std::size_t(height - 1) * bytesPerRow + std::size_t(width - 1) * 2;
        pixels[last] = 0x1F, pixels[last + 1] = 0x00;
        std::vector<std::uint8_t> file;
        ASSERT_TRUE(Trelin::Services::CameraAlbum::CQxvAlbumModule::MakeBitmapFile(width, height, pixels.data(),
                                                                                   bytesPerRow, file));
        platform::imaging::DecodeLimits limits;
        limits.maxPixels = 1u << 20;
        platform::imaging::PixelBuffer decoded;
        platform::imaging::PictureHeader header;
        ASSERT_EQ(platform::imaging::PictureDecoder::Decode(file.data(), file.size(), limits, decoded, header),
                  platform::imaging::DecodeStatus::Ok);
        ASSERT_EQ(decoded.Width(), std::uint32_t(width));
        ASSERT_EQ(decoded.Height(), std::uint32_t(height));
        const std::uint8_t *first = decoded.Row(0);
        // Decoded pixels are four bytes with blue first, so red is at 2 and blue at 0.
        EXPECT_EQ(first[2], 255) << "red top left";
        const std::uint8_t *end = decoded.Row(height - 1) + std::size_t(width - 1) * 4;
        EXPECT_EQ(end[0], 255) << "blue bottom right";
        // At width 1 the bottom left pixel is the blue one itself.
        if (width > 1) {
            EXPECT_EQ(decoded.Row(height - 1)[0], 0) << "black bottom left";
        }
    }
}
