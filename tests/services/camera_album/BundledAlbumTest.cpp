// The bundled photo album: its turned photos shown upright, the video's first
// frame as a thumbnail (decoded by FFmpeg), and a broken video refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "AlbumFiles.h"
#include "services/camera_album/CQxvAlbumModule.h"
#include "tests/support/DeviceTestEnvironment.h"

namespace {

using namespace albumtest;
using Trelin::Services::CameraAlbum::CQxvAlbumModule;

// Sky above, land below: the scenes of the bundled pictures.
bool Skyish(std::uint16_t p) { return (p & 0x1F) > ((p >> 11) & 0x1F) || (p & 0x1F) > 20; }

TEST(BundledAlbumTest, TurnedPhotosAreShownUpright)
{
    ContentDeviceRoot root;
    CQxvAlbumModule module;
    std::vector<std::uint8_t> file;
    struct Case {
        const char16_t *path;
        int width, height;
    };
    // Stored 1600 x 1200 and 2000 x 900, both with EXIF orientation 6.
    for (const Case &c : {Case{u"\\My Documents\\My Pictures\\IMG_0101.jpg", 1200, 1600},
                          Case{u"\\My Documents\\My Pictures\\IMG_0102.jpg", 900, 2000}}) {
        ASSERT_TRUE(module.GetImageThumbnail(c.path, file));
        EXPECT_EQ(c.width, module.SourceWidth());
        EXPECT_EQ(c.height, module.SourceHeight());
    }
    ASSERT_TRUE(module.LoadMediaList());
    EXPECT_EQ(11u, module.Items().size());
}

TEST(BundledAlbumTest, AVideoThumbnailIsItsFirstFrame)
{
    ContentDeviceRoot root;
    CQxvAlbumModule module;
    std::vector<std::uint8_t> file;
    ASSERT_TRUE(module.GrabVideoThumbnail(u"\\My Documents\\My Pictures\\Clip.avi", file));
    const int width = file[18] | file[19] << 8;
    const int height = file[22] | file[23] << 8;
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 0);
    EXPECT_EQ(static_cast<std::size_t>(width) * height * 2 + 66, file.size());
    // The frame is 160 x 120 of sky over green hills.
    EXPECT_TRUE(Skyish(BitmapPixel(file, width / 2, 2))) << BitmapPixel(file, width / 2, 2);
    const std::uint16_t land = BitmapPixel(file, width / 2, height - 3);
    EXPECT_GT((land >> 5) & 0x3F, 2 * (land & 0x1F)) << land;

    // A video cut short after its headers, and one that is no video at all.
    const std::string host = platform::fs::HostPath(u"\\My Documents\\My Pictures\\Clip.avi");
    std::ifstream in(host, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    bytes.resize(400);
    WriteFile(u"\\My Documents\\My Pictures\\cut.avi", bytes);
    EXPECT_FALSE(module.GrabVideoThumbnail(u"\\My Documents\\My Pictures\\cut.avi", file));
    WriteFile(u"\\My Documents\\My Pictures\\text.mp4", {'n', 'o', 't', ' ', 'a', ' ', 'v', 'i', 'd', 'e', 'o'});
    EXPECT_FALSE(module.GrabVideoThumbnail(u"\\My Documents\\My Pictures\\text.mp4", file));
}

} // namespace
