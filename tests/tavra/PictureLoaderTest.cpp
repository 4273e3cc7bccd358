// A PNG of a texture's sides goes to the resource cache through the platform's one
// PNG decoder into plain memory, without the image library: every kind of PNG is
// taken there with the pixels the decoder gives an image, damaged files are refused
// without reading past them, and the texture made is the one an image makes.
#include "tavra/src/PictureLoader.h"

#include "tavra/include/Image.h"
#include "tavra/include/ResourceCache.h"
#include "platform/imaging/PixelBuffer.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/MovieDocumentFolder.h"
#include "tests/support/MovieDocumentWriter.h"

#include <FreeImage.h>
#include <gtest/gtest.h>
#include <png.h>

#include <boost/intrusive_ptr.hpp>

#include <sys/stat.h>

#include <array>
#include <csetjmp>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using tavra::PictureLoader;

// Entries are in libpng's order of red, green, blue; Expected turns them round to compare with the
// decoder's blue-first pixels.
const png_color kPalette[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 99, 199}};

// One PNG to generate. The fixtures fill it by position, so the order of the fields matters and a
// new one belongs at the end; what a fixture leaves out stays a plain 4 by 4, 8-bit RGB picture.
struct PngFixture {
    const char *label;
    int width = 4;
    int height = 4;
    int colourType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    bool interlaced = false;
    // The gamma and sRGB flags add only a chunk to the file. Expected ignores both, so the samples
    // must come through the decoder unconverted.
    bool gamma = false;
    bool srgb = false;
    bool transparentColour = false;
};

// Samples stored per pixel in the file, not colours shown: a palette picture stores one index. The
// default stands for RGB with alpha.
int Channels(int colourType)
{
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY: return 1;
    case PNG_COLOR_TYPE_PALETTE: return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    default: return 4;
    }
}

// Channel c of the pixel at (x, y), top row first: every value differs from its
// neighbours', so a row or a channel out of place shows.
std::uint8_t Sample(int x, int y, int c)
{
    // The sum wraps at 256: Sample(3, 2, 1) is 111 + 182 + 53 + 7 = 353, stored as 97. One step in
    // x, y or c still changes the value.
    return std::uint8_t(x * 37 + y * 91 + c * 53 + 7);
}

// libpng hands over the file in pieces, so each one is appended to the vector that WritePng
// registered as the I/O pointer.
void WriteToVector(png_structp png, png_bytep data, png_size_t size)
{
    auto *out = static_cast<std::vector<std::uint8_t> *>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

// Builds the PNG in memory: the raw rows first, then the header and optional chunks, then
// everything written in one call. A libpng error is recorded as a test failure and gives an empty
// vector.
std::vector<std::uint8_t> WritePng(const PngFixture &fixture)
{
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    const int channels = Channels(fixture.colourType);
    // One or two bytes, as the depth must be 8 or 16 here. A 16-bit sample repeats its byte, so 7
    // becomes 0x0707 and comes back as 7 when reduced to 8 bits; Expected therefore needs no case
    // for the depth.
    const int bytesPerSample = fixture.bitDepth / 8;
    std::vector<std::vector<std::uint8_t>> rows(fixture.height);
    for (int y = 0; y < fixture.height; ++y)
        for (int x = 0; x < fixture.width; ++x)
            for (int c = 0; c < channels; ++c)
                for (int b = 0; b < bytesPerSample; ++b)
                    rows[y].push_back(fixture.colourType == PNG_COLOR_TYPE_PALETTE ? std::uint8_t((x + y) % 4)
                                                                                   : Sample(x, y, c));
    // These point into the rows, which must not be resized until the picture is written.
    std::vector<png_bytep> pointers;
    for (auto &row : rows)
        pointers.push_back(row.data());
    // libpng reports an error by jumping back here. The vectors are all built before this point,
    // so such a jump passes over no destructor.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng could not write " << fixture.label;
        return {};
    }
    png_set_write_fn(png, &out, &WriteToVector, nullptr);
    // The header is set before the palette, because libpng checks a palette against the colour
    // type and bit depth.
    png_set_IHDR(png, info, png_uint_32(fixture.width), png_uint_32(fixture.height), fixture.bitDepth,
                 fixture.colourType, fixture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[4] = {kPalette[0], kPalette[1], kPalette[2], kPalette[3]};
    if (fixture.colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, palette, 4);
    if (fixture.gamma)
        png_set_gAMA(png, info, 1.0 / 1.8);
    if (fixture.srgb)
        png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    png_color_16 transparent{};
    // Only red is set, which makes the transparent colour (7, 0, 0). The pixel at (0, 0) is (7,
    // 60, 113), and green is always red plus 53 modulo 256, so no pixel matches.
    transparent.red = Sample(0, 0, 0);
    if (fixture.transparentColour)
        png_set_tRNS(png, info, nullptr, 0, &transparent);
    png_set_rows(png, info, pointers.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The pixel the decoder gives for (x, y) of the fixture, as blue, green, red, alpha.
std::array<std::uint8_t, 4> Expected(const PngFixture &fixture, int x, int y)
{
    // Grey is spread over all three colours, and alpha is 0xFF unless the file has an alpha
    // channel. The first RGB pixel, stored as 7, 60, 113, is expected as 113, 60, 7, 255.
    switch (fixture.colourType) {
    case PNG_COLOR_TYPE_GRAY: return {Sample(x, y, 0), Sample(x, y, 0), Sample(x, y, 0), 0xFF};
    case PNG_COLOR_TYPE_GRAY_ALPHA: return {Sample(x, y, 0), Sample(x, y, 0), Sample(x, y, 0), Sample(x, y, 1)};
    case PNG_COLOR_TYPE_PALETTE: {
        const png_color c = kPalette[(x + y) % 4];
        return {c.blue, c.green, c.red, 0xFF};
    }
    case PNG_COLOR_TYPE_RGB: return {Sample(x, y, 2), Sample(x, y, 1), Sample(x, y, 0), 0xFF};
    default: return {Sample(x, y, 2), Sample(x, y, 1), Sample(x, y, 0), Sample(x, y, 3)};
    }
}

// Wider than high, so that swapped sides would show.
const PngFixture kRgb{"8-bit RGB", 8, 4};
const PngFixture kRgba{"8-bit RGBA", 4, 4, PNG_COLOR_TYPE_RGB_ALPHA};
// With at least 8 pixels each way, all seven Adam7 passes carry pixels.
const PngFixture kInterlaced{"interlaced RGB", 16, 8, PNG_COLOR_TYPE_RGB, 8, true};
const PngFixture kGrey{"grey", 4, 4, PNG_COLOR_TYPE_GRAY};
const PngFixture kGreyAlpha{"grey and alpha", 4, 4, PNG_COLOR_TYPE_GRAY_ALPHA};
const PngFixture kPaletted{"a palette", 4, 4, PNG_COLOR_TYPE_PALETTE};
const PngFixture kGamma{"a gamma", 4, 4, PNG_COLOR_TYPE_RGB, 8, false, true};

// Tests the decoding into memory alone, so no GL context is set up.
class PictureLoaderPng : public ::testing::Test {
protected:
    // Returns the host path, which the loader is given directly; a file of the same name is
    // replaced, so one name serves a whole loop.
    std::string Write(const std::string &name, const std::vector<std::uint8_t> &bytes)
    {
        const std::string path = m_folder.HostPath(name);
        testsupport::MovieDocumentWriter::WriteFile(path, bytes);
        return path;
    }

    testsupport::MovieDocumentFolder m_folder;
};

TEST_F(PictureLoaderPng, TakesEveryKindOfPngOfATexturesSides)
{
    const struct {
        PngFixture fixture;
        // False only for sides that do not suit a texture: 6 is no power of two, and 1024 is past
        // the limit of 512. Both files are otherwise well formed.
        bool taken;
    } cases[] = {
        {kRgb, true},
        {kRgba, true},
        {kInterlaced, true},
        {{"one pixel", 1, 1}, true},
        {{"the largest texture side", 512, 2}, true},
        {kGrey, true},
        {kGreyAlpha, true},
        {kPaletted, true},
        {{"16-bit RGB", 4, 4, PNG_COLOR_TYPE_RGB, 16}, true},
        {{"a transparent colour", 4, 4, PNG_COLOR_TYPE_RGB, 8, false, false, false, true}, true},
        {kGamma, true},
        {{"an sRGB colour space", 4, 4, PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false, true}, true},
        {{"a side that is no power of two", 6, 4}, false},
        {{"a side past a texture's", 1024, 2}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fixture.label);
        const std::string path = Write("picture.png", WritePng(c.fixture));
        platform::imaging::PixelBuffer pixels;
        ASSERT_EQ(PictureLoader::TextureSizedPng(path, pixels), c.taken);
        if (!c.taken)
            continue;
        ASSERT_EQ(pixels.Width(), std::uint32_t(c.fixture.width));
        ASSERT_EQ(pixels.Height(), std::uint32_t(c.fixture.height));
        // Wrong pixels are counted, so a broken decoder gives one failure per picture and not one
        // for each pixel.
        int wrong = 0;
        for (int y = 0; y < c.fixture.height; ++y) {
            for (int x = 0; x < c.fixture.width; ++x) {
                // Four bytes a pixel, with y counted from the top as in Sample. Asking for each
                // row avoids assuming that rows lie end to end.
                const std::uint8_t *p = pixels.Row(std::uint32_t(y)) + x * 4;
                const std::array<std::uint8_t, 4> e = Expected(c.fixture, x, y);
                // A transparent colour that no pixel has leaves every pixel opaque.
                wrong += p[0] != e[0] || p[1] != e[1] || p[2] != e[2] || p[3] != e[3];
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(PictureLoaderPng, RefusesWhatIsNotAWholePngFile)
{
    const std::vector<std::uint8_t> good = WritePng(kInterlaced);
    // Keeps the cuts below distinct and in rising order: at 61 bytes they fall at 0, 5, 20, 30 and
    // 37.
    ASSERT_GT(good.size(), 60u);
    platform::imaging::PixelBuffer pixels;
    // The undamaged file has to be taken first, or the refusals below would prove nothing about
    // the damage.
    ASSERT_TRUE(PictureLoader::TextureSizedPng(Write("good.png", good), pixels));

    std::vector<std::vector<std::uint8_t>> damaged;
    // Cut short: in the signature, in the header, in the pixels, in the last pixels'
    // data (past its end chunk, checksum and the stream's own check).
    for (std::size_t length : {std::size_t(0), std::size_t(5), std::size_t(20), good.size() / 2, good.size() - 24})
        damaged.emplace_back(good.begin(), good.begin() + std::ptrdiff_t(length));
    // A pixel byte changed (its chunk's checksum no longer matches).
    damaged.push_back(good);
    // The closing chunk takes the last 12 bytes and the pixel chunk's checksum the 4 before, so
    // this byte lies in the data which that checksum covers. The file keeps its full length.
    damaged.back()[good.size() - 20] ^= 0x55;
    // Not a PNG at all.
    damaged.push_back(good);
    // Byte 1 is the "P" of the signature; the rest of the file stays intact.
    damaged.back()[1] = 'J';
    for (std::size_t i = 0; i < damaged.size(); ++i) {
        SCOPED_TRACE(i);
        platform::imaging::PixelBuffer refused;
        EXPECT_FALSE(PictureLoader::TextureSizedPng(Write("damaged.png", damaged[i]), refused));
    }
    EXPECT_FALSE(PictureLoader::TextureSizedPng(m_folder.HostPath("missing.png"), pixels));
    // A FIFO is refused without waiting for a writer.
    const std::string fifo = m_folder.HostPath("fifo.png");
    // Asserted because without the FIFO the next check would pass merely for a missing file.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // An ordinary blocking open would wait here for ever, so a mistake shows as a hanging test.
    EXPECT_FALSE(PictureLoader::TextureSizedPng(fifo, pixels));
}

// Compares textures by drawing them, which needs a live GL context and a resource cache holding
// nothing from other tests.
class PictureLoaderGl : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_gl.Valid()) << m_gl.Error();
        // Texture names belong to a GL context, so a texture cached under an earlier one must not
        // be handed out in this test.
        tavra::ResourceCache::Destroy();
    }
    // Runs before the fixture's members are destroyed, so the cache lets go of its textures while
    // the context still exists.
    void TearDown() override { tavra::ResourceCache::Destroy(); }

    // Clears to transparent black first so that nothing of the previous drawing remains in the
    // pixels read back. The size must fit the 64 by 64 context.
    std::vector<testsupport::Rgba> Draw(const tavra::SPTextureResource &texture, int width, int height)
    {
        m_gl.Clear({0, 0, 0, 0});
        m_gl.DrawTexture(texture->GetName(), width, height);
        return m_gl.Pixels(0, 0, width, height);
    }

    testsupport::GlTestContext m_gl{64, 64};
    testsupport::MovieDocumentFolder m_folder;
};

// The texture a picture gets through the cache (read there without the image
// library when it can be) is the one an image makes of it, texel for texel.
TEST_F(PictureLoaderGl, TheCacheMakesTheTextureAnImageMakes)
{
    // Includes a 6 by 5 picture, whose sides the PNG loader does not take, so the result must also
    // agree when the cache gets its pixels another way.
    const PngFixture fixtures[] = {kRgb,
                                   kRgba,
                                   kInterlaced,
                                   {"a side that is no power of two", 6, 5},
                                   kPaletted,
                                   kGrey,
                                   kGreyAlpha,
                                   kGamma,
                                   {"a transparent colour", 4, 4, PNG_COLOR_TYPE_RGB, 8, false, false, false, true}};
    for (const PngFixture &fixture : fixtures) {
        SCOPED_TRACE(fixture.label);
        // The index comes from the element's address, so the loop must go by reference. Separate
        // names keep one fixture's cached texture from answering for the next.
        const std::string name = std::string("picture-") + std::to_string(&fixture - fixtures) + ".png";
        testsupport::MovieDocumentWriter::WriteFile(m_folder.HostPath(name), WritePng(fixture));
        const Bstrlib::BString path(m_folder.EnginePath(std::u16string(name.begin(), name.end())));

        tavra::SPTextureResource cached;
        ASSERT_TRUE(tavra::ResourceCache::Instance().GetTexture(path, cached));
        boost::intrusive_ptr<tavra::Image> image(new tavra::Image);
        tavra::SPTextureResource decoded;
        // Decodes the same file again through an image of its own, giving a second texture to
        // measure the cached one against.
        ASSERT_TRUE(image->LoadFile(path));
        ASSERT_TRUE(image->GetTexture(decoded));

        // Uses the texture's sides, not the picture's, so any texels beyond the picture are
        // compared as well.
        const int width = tavra::Image::TextureSide(fixture.width), height = tavra::Image::TextureSide(fixture.height);
        const std::vector<testsupport::Rgba> expected = Draw(decoded, width, height);
        const std::vector<testsupport::Rgba> got = Draw(cached, width, height);
        // Must hold before the loop, which indexes both vectors by the size of one.
        ASSERT_EQ(got.size(), expected.size());
        int different = 0;
        for (std::size_t i = 0; i < got.size(); ++i)
            different += !(got[i] == expected[i]);
        EXPECT_EQ(different, 0);
    }
}

} // namespace
