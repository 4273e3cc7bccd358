// The picture functions over the imaging factory: the size a picture gets, decoding
// into engine images, and encoding by exact MIME type.
#include "services/io/ImagingFactory.h"
#include "tests/services/io/PictureFiles.h"

#include <gtest/gtest.h>

namespace {

namespace factory = Trelin::IO::ImagingFactory;
namespace imaging = platform::imaging;
using Bstrlib::BString;

// Tries the size choice alone, without pictures, for the combinations of keeping the aspect and
// allowing enlargement.
TEST(ImagingFactoryFunctionsTest, TheScaledSizeKeepsTheAspectAndNeverEnlargesUnlessAllowed)
{
    // With the aspect kept, the tighter side sets the scale: 2000x500 into 512x512 shrinks by
    // 512/2000, which makes the height 128. 4000x1 would come to a height of 0.128, and the result
    // is held at 1. Without the aspect each side is treated by itself, so 50x200 into 100x100
    // gives 50x100, or 100x100 when enlarging is allowed.
    struct Case {
        std::uint32_t w, h;
        int wanted_w, wanted_h;
        bool keep, enlarge;
        std::uint32_t out_w, out_h;
    } cases[] = {
        {1024, 768, 512, 512, true, false, 512, 384},
        {300, 200, 512, 512, true, false, 300, 200},
        {2000, 500, 512, 512, true, false, 512, 128},
        {300, 200, 600, 600, true, true, 600, 400},
        {50, 200, 100, 100, false, false, 50, 100},
        {50, 200, 100, 100, false, true, 100, 100},
        {768, 1024, 512, 512, true, false, 384, 512},
        {4000, 1, 512, 512, true, false, 512, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " into " << c.wanted_w << "x" << c.wanted_h);
        std::uint32_t w = 0, h = 0;
        factory::ChooseScaledSize(c.w, c.h, c.wanted_w, c.wanted_h, c.keep, c.enlarge, w, h);
        EXPECT_EQ(w, c.out_w);
        EXPECT_EQ(h, c.out_h);
    }
}

TEST(ImagingFactoryFunctionsTest, DecodingFitsThePictureAndKeepsItUpright)
{
    testsupport::ScratchDeviceRoot root;
    root.WriteBytes("p.png", iotest::Picture(FIF_PNG, 1024, 768));
    factory::ImagePtr picture;
    ASSERT_EQ(factory::CreateImageFromFile(picture, BString(u"\\p.png")), imaging::S_OK);
    tavra::Image image;
    ASSERT_EQ(factory::DecodeToImage(picture, image), imaging::S_OK);
    // The 1024x768 picture is over the 512 limit and is halved on both sides.
    EXPECT_EQ(image.GetWidth(), 512);
    EXPECT_EQ(image.GetHeight(), 384);
    // A null picture is answered with an error code, so callers can pass on a failed load.
    EXPECT_EQ(factory::DecodeToImage(nullptr, image), imaging::E_FAIL);
}

TEST(ImagingFactoryFunctionsTest, EncodersAreFoundByTheExactMimeType)
{
    imaging::ImageType type = imaging::ImageType::Undefined;
    EXPECT_EQ(factory::FindEncoder(BString(u"image/png"), type), imaging::S_OK);
    EXPECT_EQ(type, imaging::ImageType::Png);
    // The comparison is case-sensitive, so the type has to be given in lower case.
    EXPECT_EQ(factory::FindEncoder(BString(u"image/PNG"), type), imaging::E_FAIL);
    EXPECT_EQ(factory::FindEncoder(BString(u""), type), imaging::E_FAIL);

    testsupport::ScratchDeviceRoot root;
    const auto bytes = iotest::Picture(FIF_PNG, 64, 64);
    root.WriteBytes("keep.png", bytes);
    factory::ImagePtr picture;
    // Decoded from memory, so keep.png serves purely as a destination in the saves below.
    ASSERT_EQ(imaging::ImagingFactory().CreateImageFromBuffer(bytes.data(), bytes.size(), picture), imaging::S_OK);
    // No encoder: the file at the destination is not touched.
    EXPECT_EQ(factory::SaveToFile(BString(u"\\keep.png"), BString(u"image/x-none"), picture, 80), imaging::E_FAIL);
    EXPECT_EQ(std::filesystem::file_size(root.Host("keep.png")), bytes.size());
    // The encoder exists this time; the missing picture alone makes the save fail.
    EXPECT_EQ(factory::SaveToFile(BString(u"\\keep.png"), BString(u"image/bmp"), nullptr, 80), imaging::E_FAIL);
    ASSERT_EQ(factory::SaveToFile(BString(u"\\keep.png"), BString(u"image/bmp"), picture, 80), imaging::S_OK);
    // A BMP has 54 bytes of headers, then 3 bytes a pixel. A row of 64 pixels takes 192 bytes,
    // already a multiple of 4, so no padding is added and the file comes to 12342 bytes.
    EXPECT_EQ(std::filesystem::file_size(root.Host("keep.png")), 54u + 64 * 64 * 3);

    std::vector<std::uint8_t> stream;
    ASSERT_EQ(factory::SaveAsJpeg(&stream, BString(u"image/jpeg"), picture), imaging::S_OK);
    // An assertion that stops the test, because the bytes are indexed next.
    ASSERT_GT(stream.size(), 4u);
    // FF D8 is the marker that opens a JPEG stream.
    EXPECT_EQ(stream[0], 0xFF);
    EXPECT_EQ(stream[1], 0xD8);
    EXPECT_EQ(factory::SaveAsJpeg(nullptr, BString(u"image/jpeg"), picture), imaging::E_FAIL);
    EXPECT_EQ(factory::SaveAsJpeg(&stream, BString(u"image/jpeg"), nullptr), imaging::E_FAIL);
}

} // namespace
