// The imaging factory: decoding the supported formats only, refusing pictures whose
// header declares a size it will not allocate, scaling into 32-bit ARGB and encoding
// by MIME type.
#include "platform/imaging/ImagingFactory.h"
#include "tests/support/ScratchDeviceRoot.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace imaging = platform::imaging;
using testsupport::ScratchDeviceRoot;

// A picture of the size, red at the left edge, blue elsewhere, encoded in the format.
std::vector<std::uint8_t> Encoded(FREE_IMAGE_FORMAT format, int width, int height, int flags = 0)
{
    // At 24 bits a pixel takes three bytes, which is why the loop steps by x * 3 and adds the
    // library's channel offsets instead of assuming a byte order.
    FIBITMAP *bitmap = FreeImage_Allocate(width, height, 24);
    for (int y = 0; y < height; ++y) {
        BYTE *row = FreeImage_GetScanLine(bitmap, y);
        for (int x = 0; x < width; ++x) {
            // The red edge is a quarter of the width: columns 0 to 255 of a picture 1024 wide, and
            // none at all when the width is below 4.
            row[x * 3 + FI_RGBA_RED] = x < width / 4 ? 255 : 0;
            // Green changes with both coordinates and wraps at 256, so the picture has detail to
            // compress; the pixel checks further down mask this channel out.
            row[x * 3 + FI_RGBA_GREEN] = BYTE((x * 7 + y * 3) & 0xFF);
            row[x * 3 + FI_RGBA_BLUE] = x < width / 4 ? 0 : 255;
        }
    }
    FIMEMORY *memory = FreeImage_OpenMemory();
    FreeImage_SaveToMemory(format, bitmap, memory, flags);
    BYTE *bytes = nullptr;
    DWORD size = 0;
    FreeImage_AcquireMemory(memory, &bytes, &size);
    // The acquired pointer refers to the memory stream's own buffer, so the bytes are copied out
    // before the stream is closed.
    std::vector<std::uint8_t> out(bytes, bytes + size);
    FreeImage_CloseMemory(memory);
    FreeImage_Unload(bitmap);
    return out;
}

TEST(ImagingFactoryTest, DecodesTheSupportedFormatsAndNamesTheirType)
{
    const imaging::ImagingFactory factory;
    struct Case {
        FREE_IMAGE_FORMAT format;
        imaging::ImageType type;
    } cases[] = {{FIF_BMP, imaging::ImageType::Bmp}, {FIF_JPEG, imaging::ImageType::Jpeg},
                 {FIF_PNG, imaging::ImageType::Png}, {FIF_TIFF, imaging::ImageType::Tiff}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.format));
        const auto bytes = Encoded(c.format, 40, 30);
        imaging::ImagePtr image;
        // Asserted rather than expected, because the image is dereferenced straight afterwards.
        ASSERT_EQ(factory.CreateImageFromBuffer(bytes.data(), bytes.size(), image), imaging::S_OK);
        imaging::ImageInfo info;
        ASSERT_EQ(image->GetImageInfo(info), imaging::S_OK);
        EXPECT_EQ(info.rawDataFormat, c.type);
        EXPECT_EQ(info.width, 40u);
        EXPECT_EQ(info.height, 30u);
    }
    // The library reads these, the system does not.
    for (FREE_IMAGE_FORMAT other : {FIF_TARGA, FIF_PPM}) {
        const auto bytes = Encoded(other, 8, 8);
        imaging::ImagePtr image;
        EXPECT_EQ(factory.CreateImageFromBuffer(bytes.data(), bytes.size(), image), imaging::E_UNSUPPORTED);
        EXPECT_FALSE(image);
    }
    // Bytes that match no format are unsupported, while a null buffer of no length is an invalid
    // argument; callers can tell the two apart.
    const std::uint8_t junk[] = {1, 2, 3, 4, 5, 6, 7, 8};
    imaging::ImagePtr image;
    EXPECT_EQ(factory.CreateImageFromBuffer(junk, sizeof junk, image), imaging::E_UNSUPPORTED);
    EXPECT_EQ(factory.CreateImageFromBuffer(nullptr, 0, image), imaging::E_INVALIDARG);
}

TEST(ImagingFactoryTest, APictureDeclaringHugeSidesIsRefusedBeforeDecoding)
{
    auto bytes = Encoded(FIF_PNG, 16, 16);
    // The IHDR chunk's width and height (its CRC then fails too, which must not matter).
    const std::uint8_t huge[] = {0x00, 0x01, 0x86, 0xA0, 0x00, 0x01, 0x86, 0xA0};
    // Offset 16 skips the 8-byte PNG signature, the 4-byte chunk length and the 4-byte chunk type.
    // Both sides are big-endian, so 00 01 86 A0 claims 100,000 pixels each way.
    std::copy(std::begin(huge), std::end(huge), bytes.begin() + 16);
    const imaging::ImagingFactory factory;
    imaging::ImagePtr image;
    EXPECT_EQ(factory.CreateImageFromBuffer(bytes.data(), bytes.size(), image), imaging::E_INVALIDARG);
    EXPECT_FALSE(image);
    // A GIF's reader has no header-only pass: its first frame claims 60,000 pixels a
    // side inside a screen of ten.
    const std::uint8_t gif[] = {'G', 'I', 'F', '8', '9', 'a', 10, 0, 10, 0, 0, 0, 0, 0x2C, 0, 0, 0, 0,
                                0x60, 0xEA, 0x60, 0xEA, 0, 2, 2, 0x44, 1, 0, 0x3B};
    // GIF numbers are little-endian, so 60 EA reads as 60,000. A check of the 10 x 10 screen alone
    // would accept this file; the frame's own sides have to be checked as well. The expected code
    // is the one for a refused size, not the one unknown bytes get.
    EXPECT_EQ(factory.CreateImageFromBuffer(gif, sizeof gif, image), imaging::E_INVALIDARG);
    EXPECT_FALSE(image);
}

TEST(ImagingFactoryTest, FilesAreReadThroughTheDeviceRoot)
{
    ScratchDeviceRoot root;
    root.WriteBytes("Pictures/Photo.JPG", Encoded(FIF_JPEG, 64, 48));
    const imaging::ImagingFactory factory;
    imaging::ImagePtr image;
    // The file was written as Pictures/Photo.JPG, so finding it here needs a lookup that ignores
    // case in both the folder and the name.
    ASSERT_EQ(factory.CreateImageFromFile(u"\\pictures\\photo.jpg", image), imaging::S_OK);
    EXPECT_EQ(factory.CreateImageFromFile(u"\\Pictures\\none.jpg", image), imaging::E_NOTFOUND);
    root.Write("Pictures/empty.png", "");
    // The file exists but holds nothing, so the answer is the one for an empty buffer, not
    // E_NOTFOUND.
    EXPECT_EQ(factory.CreateImageFromFile(u"\\Pictures\\empty.png", image), imaging::E_INVALIDARG);
}

TEST(ImagingFactoryTest, ScalesIntoArgbAndLocksTopRowFirst)
{
    const auto bytes = Encoded(FIF_PNG, 1024, 768);
    const imaging::ImagingFactory factory;
    imaging::ImagePtr image, bitmap;
    ASSERT_EQ(factory.CreateImageFromBuffer(bytes.data(), bytes.size(), image), imaging::S_OK);
    // Both sides are halved, which moves the end of the red edge from column 256 to column 128.
    ASSERT_EQ(factory.CreateBitmapFromImage(*image, 512, 384, imaging::PixelFormat32bppARGB,
                                            imaging::InterpolationHint::Bilinear, bitmap),
              imaging::S_OK);
    imaging::ImageInfo info;
    bitmap->GetImageInfo(info);
    EXPECT_EQ(info.width, 512u);
    EXPECT_EQ(info.height, 384u);
    EXPECT_EQ(info.pixelFormat, imaging::PixelFormat32bppARGB);
    imaging::BitmapData data;
    ASSERT_EQ(bitmap->LockBits(data), imaging::S_OK);
    // Rows are packed with four bytes a pixel, 2048 in all, and the stride is positive, so the
    // lambda below can step forward from scan0.
    EXPECT_EQ(data.stride, 512 * 4);
    const auto pixel = [&data](int x, int y) {
        return *reinterpret_cast<const std::uint32_t *>(data.scan0 + y * data.stride + x * 4);
    };
    // The mask keeps alpha, red and blue and drops green. Column 10 lies well left of 128 and must
    // be opaque red; column 400 lies well right of it and must be opaque blue.
    EXPECT_EQ(pixel(10, 10) & 0xFFFF00FFu, 0xFFFF0000u);
    EXPECT_EQ(pixel(400, 300) & 0xFFFF00FFu, 0xFF0000FFu);
    // A bitmap already locked refuses a second lock, and that refusal must leave the first lock in
    // place for the unlock that follows.
    EXPECT_NE(bitmap->LockBits(data), imaging::S_OK);
    EXPECT_EQ(bitmap->UnlockBits(data), imaging::S_OK);
    EXPECT_EQ(factory.CreateBitmapFromImage(*image, 0, 10, 0, imaging::InterpolationHint::Bilinear, bitmap),
              imaging::E_INVALIDARG);
}

TEST(ImagingFactoryTest, EncodesByMimeTypeWithAJpegQuality)
{
    ScratchDeviceRoot root;
    const imaging::ImagingFactory factory;
    std::vector<imaging::EncoderInfo> encoders;
    ASSERT_EQ(factory.GetInstalledEncoders(encoders), imaging::S_OK);
    std::vector<std::u16string> mimes;
    for (const auto &encoder : encoders)
        mimes.push_back(encoder.mimeType);
    // Comparing whole vectors fixes the order of the encoders as well as their set.
    EXPECT_EQ(mimes, (std::vector<std::u16string>{u"image/bmp", u"image/jpeg", u"image/gif", u"image/tiff", u"image/png"}));

    const auto bytes = Encoded(FIF_PNG, 200, 100);
    imaging::ImagePtr image;
    ASSERT_EQ(factory.CreateImageFromBuffer(bytes.data(), bytes.size(), image), imaging::S_OK);
    std::vector<std::uint8_t> low, high;
    for (auto [quality, stream] : {std::pair{10L, &low}, std::pair{95L, &high}}) {
        imaging::EncoderPtr encoder;
        ASSERT_EQ(factory.CreateImageEncoderToStream(imaging::ImageType::Jpeg, stream, encoder), imaging::S_OK);
        ASSERT_EQ(encoder->SetQuality(quality), imaging::S_OK);
        ASSERT_EQ(encoder->PushImage(*image), imaging::S_OK);
    }
    // Both streams hold the same picture, so only the quality, 10 against 95, can account for the
    // difference in size.
    EXPECT_LT(low.size(), high.size());
    imaging::ImagePtr again;
    ASSERT_EQ(factory.CreateImageFromBuffer(high.data(), high.size(), again), imaging::S_OK);

    imaging::EncoderPtr nowhere;
    // Creating the encoder succeeds even though its folder is missing; the target's failure is
    // reported only when an image is pushed.
    ASSERT_EQ(factory.CreateImageEncoderToFile(imaging::ImageType::Png, u"\\Out\\picture", nowhere), imaging::S_OK);
    EXPECT_EQ(nowhere->PushImage(*image), imaging::E_ACCESSDENIED); // no folder \Out yet
    root.MakeFolder("Out");
    for (imaging::ImageType type : {imaging::ImageType::Gif, imaging::ImageType::Bmp, imaging::ImageType::Tiff}) {
        imaging::EncoderPtr encoder;
        ASSERT_EQ(factory.CreateImageEncoderToFile(type, u"\\Out\\picture", encoder), imaging::S_OK);
        // Quality is refused for these three formats, and the refusal must not spoil the encoder,
        // since the push after it has to succeed.
        EXPECT_EQ(encoder->SetQuality(50), imaging::E_INVALIDARG);
        ASSERT_EQ(encoder->PushImage(*image), imaging::S_OK);
        imaging::ImagePtr read;
        ASSERT_EQ(factory.CreateImageFromFile(u"\\Out\\picture", read), imaging::S_OK);
        imaging::ImageInfo info;
        read->GetImageInfo(info);
        // Each pass saves to the same name, which has no extension, so the type read back must
        // come from the new contents and each save must fully replace the last.
        EXPECT_EQ(info.rawDataFormat, type);
        EXPECT_EQ(info.width, 200u);
    }
    imaging::EncoderPtr none;
    EXPECT_EQ(factory.CreateImageEncoderToStream(imaging::ImageType::Undefined, &low, none), imaging::E_INVALIDARG);
}

// A picture saved into a folder of the device that links out of it, or at a name
// that is a link out, makes nothing outside and leaves a file there as it was; the
// same save into a real folder makes the file inside.
TEST(ImagingFactoryTest, APictureIsSavedOnlyThroughRealFoldersOfTheDevice)
{
    ScratchDeviceRoot root;
    const imaging::ImagingFactory factory;
    const auto bytes = Encoded(FIF_PNG, 40, 20);
    imaging::ImagePtr image;
    ASSERT_EQ(factory.CreateImageFromBuffer(bytes.data(), bytes.size(), image), imaging::S_OK);
    const std::string outside = root.Beside("outside");
    std::filesystem::create_directories(outside);
    const std::string kept = "a file kept outside";
    // The temporary stream closes at the end of the statement, so the text is on disk before any
    // save is tried.
    std::ofstream(outside + "/small.jpg", std::ios::binary) << kept;
    std::filesystem::create_directory_symlink(outside, root.HostPath("Linked"));
    root.MakeFolder("Real");
    std::filesystem::create_symlink(outside + "/small.jpg", root.HostPath("Real/linked.jpg"));
    struct Case {
        const char16_t *target;
        bool saved;
    } cases[] = {
        {u"\\Linked\\small.jpg", false}, // a file outside, emptied when written
        {u"\\Linked\\new.jpg", false},   // made outside
        {u"\\Real\\linked.jpg", false},  // a link out at the name itself
        {u"\\Real\\small.jpg", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.target, c.target + std::char_traits<char16_t>::length(c.target)));
        imaging::EncoderPtr encoder;
        // As with a missing folder, a target behind a link is accepted here and turned down only
        // by PushImage.
        ASSERT_EQ(factory.CreateImageEncoderToFile(imaging::ImageType::Jpeg, c.target, encoder), imaging::S_OK);
        EXPECT_EQ(encoder->PushImage(*image), c.saved ? imaging::S_OK : imaging::E_ACCESSDENIED);
    }
    std::ifstream in(outside + "/small.jpg", std::ios::binary);
    // Read after all the saves, this catches a write through either the linked folder or the
    // linked name, even one that only emptied the file.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kept);
    EXPECT_FALSE(std::filesystem::exists(outside + "/new.jpg"));
    // is_symlink looks at the entry itself without following it, so this fails if the save had
    // replaced the link with a regular file.
    EXPECT_TRUE(std::filesystem::is_symlink(root.HostPath("Real/linked.jpg")));
    imaging::ImagePtr saved;
    EXPECT_EQ(factory.CreateImageFromFile(u"\\Real\\small.jpg", saved), imaging::S_OK);
}

} // namespace
