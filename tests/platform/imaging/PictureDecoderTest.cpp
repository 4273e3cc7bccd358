// Pictures from outside through every platform path that opens them (the imaging
// factory, the album's imaging kit, the home-screen items' image files): odd and
// hostile pictures are refused or decoded within each path's limits, a camera's
// orientation is honoured whatever integer type it is stored as, a huge JPEG is
// reduced while it is decoded, and files that are not regular pictures of bounded
// size are refused without waiting and without being read whole.
#include "platform/imaging/ImagingFactory.h"
#include "platform/imaging/PictureDecoder.h"
#include "platform/imaging/PixelBuffer.h"
#include "platform/imagingkit/KitPicture.h"
#include "platform/today/ImageFile.h"
#include "tests/support/BoundedChild.h"
#include "tests/support/JpegBytes.h"
#include "tests/support/ScratchDeviceRoot.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

namespace imaging = platform::imaging;
namespace kit = platform::imagingkit;
using namespace testsupport::jpeg;
using testsupport::ScratchDeviceRoot;

std::vector<std::uint8_t> CutTo(std::vector<std::uint8_t> bytes, std::size_t size)
{
    bytes.resize(std::min(size, bytes.size()));
    return bytes;
}

std::vector<std::uint8_t> Claiming(std::vector<std::uint8_t> bytes, unsigned width, unsigned height)
{
    ClaimSides(bytes, width, height);
    return bytes;
}

TEST(PictureDecoderTest, OddAndHostileJpegsAreRefusedOrDecodedWithinEachPathsLimits)
{
    const auto small = TwoTone(64, 48);
    const auto progressive = TwoTone(64, 48, true);
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> cases = {
        {"a frame wider than its data", Claiming(small, 640, 48)},
        {"a frame taller than its data", Claiming(small, 64, 4800)},
        {"a frame smaller than its data", Claiming(small, 16, 8)},
        {"a progressive frame wider than its data", Claiming(progressive, 4000, 48)},
        {"a progressive frame of huge sides", Claiming(progressive, 30000, 30000)},
        {"huge sides and a few bytes of scan", HugeHeader(22500, 33300)},
        {"cut inside its scan", CutTo(small, small.size() / 2)},
        {"cut inside its header", CutTo(small, 30)},
    };
    const imaging::ImagingFactory factory;
    for (const auto &[name, bytes] : cases) {
        SCOPED_TRACE(name);
        ASSERT_EQ(imaging::PictureDecoder::Sniff(bytes.data(), bytes.size()), imaging::PictureFormat::Jpeg);

        imaging::ImagePtr image;
        if (imaging::Succeeded(factory.CreateImageFromBuffer(bytes.data(), bytes.size(), image))) {
            imaging::ImageInfo info;
            ASSERT_EQ(image->GetImageInfo(info), imaging::S_OK);
            EXPECT_LE(info.width, imaging::ImagingFactory::kMaxSide);
            EXPECT_LE(info.height, imaging::ImagingFactory::kMaxSide);
            imaging::ImagePtr bitmap;
            EXPECT_EQ(factory.CreateBitmapFromImage(*image, 8, 8, imaging::PixelFormat32bppARGB,
                                                    imaging::InterpolationHint::Bilinear, bitmap),
                      imaging::S_OK);
        }
        int result = -1;
        if (auto picture = kit::KitPicture::FromMemory(bytes.data(), bytes.size(), 0, result)) {
            EXPECT_LE(static_cast<long long>(picture->Width()) * picture->Height(), kit::kMaxPixels);
            std::vector<std::uint16_t> out(16 * 16);
            EXPECT_EQ(picture->Render(out.data(), 16, 16, 32, kit::PIXEL_RGB565), kit::KIT_OK);
        } else {
            EXPECT_NE(result, kit::KIT_OK);
        }
        std::string error;
        if (auto dib = platform::today::ImageFile::Decode(bytes.data(), bytes.size(), &error)) {
            EXPECT_LE(dib->Width(), platform::today::ImageFile::kMaxSide);
            EXPECT_LE(dib->Height(), platform::today::ImageFile::kMaxSide);
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
}

// The huge camera picture of the reports: refused where the path's limit is below
// what even an eighth of it holds, else decoded straight to an eighth.
TEST(PictureDecoderTest, AHugeJpegIsReducedWhileDecodingOrRefusedByItsHeader)
{
    const auto huge = HugeHeader(22500, 33300);
    const imaging::ImagingFactory factory;
    imaging::ImagePtr image;
    EXPECT_EQ(factory.CreateImageFromBuffer(huge.data(), huge.size(), image), imaging::E_INVALIDARG);

    imaging::PixelBuffer pixels;
    imaging::PictureHeader header;
    const imaging::DecodeLimits thumbnail{0, 64u << 20, 256, 256};
    ASSERT_EQ(imaging::PictureDecoder::Decode(huge.data(), huge.size(), thumbnail, pixels, header),
              imaging::DecodeStatus::Ok);
    EXPECT_EQ(header.width, 22500u);
    EXPECT_EQ(header.height, 33300u);
    EXPECT_EQ(pixels.Width(), (22500u + 7) / 8);
    EXPECT_EQ(pixels.Height(), (33300u + 7) / 8);

    // A limit that an eighth does not meet refuses it, a plain decode too.
    const imaging::DecodeLimits tight{2048, 64u << 20, 256, 256};
    EXPECT_EQ(imaging::PictureDecoder::Decode(huge.data(), huge.size(), tight, pixels, header),
              imaging::DecodeStatus::TooLarge);
    EXPECT_EQ(imaging::PictureDecoder::Decode(huge.data(), huge.size(), {0, 64u << 20, 0, 0}, pixels, header),
              imaging::DecodeStatus::TooLarge);

    ScratchDeviceRoot root;
    root.WriteBytes("Pictures/huge.jpg", huge);
    int result = -1;
    const auto reduced = kit::KitPicture::FromFileReduced(u"\\Pictures\\huge.jpg", 256, result);
    ASSERT_TRUE(reduced) << result;
    EXPECT_EQ(reduced->Width(), 256);
    EXPECT_EQ(reduced->Height(), 379); // 256 * 33300 / 22500, rounded
}

struct OrientationCase {
    ExifType type;
    bool bigEndian;
    int orientation;
};

TEST(PictureDecoderTest, TheOrientationIsReadWhateverIntegerTypeAndByteOrderItHas)
{
    const OrientationCase cases[] = {
        {ExifType::Short, false, 6}, {ExifType::Long, false, 6}, {ExifType::Long, true, 8},
        {ExifType::Byte, false, 3},  {ExifType::Short, true, 8}, {ExifType::Long, true, 3},
    };
    ScratchDeviceRoot root;
    for (const OrientationCase &c : cases) {
        SCOPED_TRACE(std::to_string(int(c.type)) + (c.bigEndian ? " big endian " : " little endian ") +
                     std::to_string(c.orientation));
        auto bytes = TwoTone(64, 48);
        InsertOrientation(bytes, c.orientation, c.type, c.bigEndian);
        root.WriteBytes("Pictures/camera.jpg", bytes);
        int orientation = 0;
        ASSERT_EQ(kit::ReadOrientation(u"\\Pictures\\camera.jpg", orientation), kit::KIT_OK);
        EXPECT_EQ(orientation, c.orientation);

        // The factory shows the picture as the camera was held.
        const imaging::ImagingFactory factory;
        imaging::ImagePtr image, bitmap;
        ASSERT_EQ(factory.CreateImageFromBuffer(bytes.data(), bytes.size(), image), imaging::S_OK);
        imaging::ImageInfo info;
        image->GetImageInfo(info);
        const bool quarter = c.orientation == 6 || c.orientation == 8;
        EXPECT_EQ(info.width, quarter ? 48u : 64u);
        EXPECT_EQ(info.height, quarter ? 64u : 48u);
        ASSERT_EQ(factory.CreateBitmapFromImage(*image, info.width, info.height, imaging::PixelFormat32bppARGB,
                                                imaging::InterpolationHint::Bilinear, bitmap),
                  imaging::S_OK);
        imaging::BitmapData data;
        ASSERT_EQ(bitmap->LockBits(data), imaging::S_OK);
        const auto red = [&data](std::uint32_t x, std::uint32_t y) {
            const std::uint32_t argb = *reinterpret_cast<const std::uint32_t *>(data.scan0 + y * data.stride + x * 4);
            return ((argb >> 16) & 0xFF) > 200 && (argb & 0xFF) < 60;
        };
        // The red top half: on the right after a clockwise quarter (6), on the left
        // after a counter-clockwise one (8), at the bottom upside down (3).
        const std::uint32_t w = data.width, h = data.height;
        const std::uint32_t redX = c.orientation == 6 ? w - 4 : (c.orientation == 8 ? 3 : w / 2);
        const std::uint32_t redY = c.orientation == 3 ? h - 4 : h / 2;
        const std::uint32_t blueX = c.orientation == 6 ? 3 : (c.orientation == 8 ? w - 4 : w / 2);
        const std::uint32_t blueY = c.orientation == 3 ? 3 : h / 2;
        EXPECT_TRUE(red(redX, redY));
        EXPECT_FALSE(red(blueX, blueY));
        bitmap->UnlockBits(data);
    }
    // No EXIF, and EXIF whose orientation is out of range, state none.
    root.WriteBytes("Pictures/plain.jpg", TwoTone(16, 16));
    auto odd = TwoTone(16, 16);
    InsertOrientation(odd, 9, ExifType::Long, false);
    root.WriteBytes("Pictures/odd.jpg", odd);
    for (const char16_t *path : {u"\\Pictures\\plain.jpg", u"\\Pictures\\odd.jpg"}) {
        int orientation = 0;
        EXPECT_EQ(kit::ReadOrientation(path, orientation), kit::KIT_ERR_NOT_FOUND);
    }
}

// A FIFO named like a picture, and a sparse gigabyte file named like one: every
// path refuses both without blocking and without reading the gigabyte.
TEST(PictureDecoderTest, AFifoOrAGigabyteFileNamedJpgIsRefusedWithoutWaitingOrReadingIt)
{
    ScratchDeviceRoot root;
    root.MakeFolder("Pictures");
    ASSERT_EQ(mkfifo(root.Host("Pictures/pipe.jpg").c_str(), 0600), 0);
    {
        auto head = TwoTone(16, 16);
        const int fd = open(root.Host("Pictures/huge.jpg").c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, head.data(), head.size()), ssize_t(head.size()));
        ASSERT_EQ(ftruncate(fd, off_t(1) << 30), 0);
        close(fd);
    }
    for (const char16_t *path : {u"\\Pictures\\pipe.jpg", u"\\Pictures\\huge.jpg"}) {
        SCOPED_TRACE(std::string(path, path + std::char_traits<char16_t>::length(path)));
        const auto outcome = testsupport::RunBounded([path] {
            const imaging::ImagingFactory factory;
            imaging::ImagePtr image;
            int result = 0, format = 0, orientation = 0;
            std::string error;
            return imaging::Failed(factory.CreateImageFromFile(path, image)) &&
                   !kit::KitPicture::FromFile(path, 0, result) && !kit::KitPicture::FromFileReduced(path, 256, result) &&
                   (kit::DetectFormat(path, format) != kit::KIT_OK || format == kit::FORMAT_JPEG) &&
                   kit::ReadOrientation(path, orientation) != kit::KIT_OK &&
                   !platform::today::ImageFile::Load(path, &error) && !error.empty();
        });
        EXPECT_TRUE(outcome.finished && outcome.passed && outcome.withinMemory) << outcome.Describe();
    }
}

} // namespace
