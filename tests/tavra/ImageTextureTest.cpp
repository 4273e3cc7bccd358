/*
 * Checks how a bitmap, or a rectangle of the framebuffer, becomes an OpenGL texture with 16 bits a
 * texel. Painted and Flat load raw pixels into an Image, GetTexture hands back the texture, and
 * Draw renders it into the fixture's context and reads the result back. Accepts and
 * ExpectTextureSize learn size and format indirectly, from the errors GL raises for a one-texel
 * write. That write destroys a texel, so tests that compare pixels draw first and probe
 * afterwards. The capture tests paint the framebuffer in SetUp and need to capture before Draw
 * clears it.
 */
#include "tavra/include/Debug.h"
#include "tavra/include/Image.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/TraceCollector.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using testsupport::CollectTrace;
using testsupport::g_traces;

using tavra::Image;
using testsupport::GlTestContext;
using testsupport::Rgba;

// A 24- or 32-bit image whose pixel (x, y from the top-left) is colour(x, y).
boost::intrusive_ptr<Image> Painted(int width, int height, int depth, const std::function<Rgba(int, int)> &colour)
{
    const int step = depth / 8;
    // Rows are padded to whole 32-bit words. For 37 pixels at 24 bits, 888 bits round up to 28
    // words, so 111 bytes of colour take a pitch of 112.
    const int pitch = ((width * depth + 31) / 32) * 4;
    std::vector<unsigned char> pixels(std::size_t(pitch) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Raw rows are stored bottom-up while y counts from the top, so y = 0 lands in the
            // last row: row 7 of an image 8 high.
            unsigned char *at = &pixels[std::size_t(height - 1 - y) * pitch + std::size_t(x) * step];
            const Rgba c = colour(x, y);
            at[FI_RGBA_RED] = c.r;
            at[FI_RGBA_GREEN] = c.g;
            at[FI_RGBA_BLUE] = c.b;
            // A 24-bit pixel has three bytes. A fourth would spill into the next pixel, or past
            // the buffer at the end of an unpadded last row.
            if (depth == 32)
                at[FI_RGBA_ALPHA] = c.a;
        }
    boost::intrusive_ptr<Image> image(new Image);
    EXPECT_TRUE(image->LoadMemory(pixels.data(), width, height, depth));
    return image;
}

boost::intrusive_ptr<Image> Flat(int width, int height, int depth, Rgba colour)
{
    return Painted(width, height, depth, [colour](int, int) { return colour; });
}

// Whether GL takes a one-texel sub-image at (x, y) in that format: it must lie
// inside the texture and match the texture's format. Overwrites that texel.
bool Accepts(GLuint texture, int x, int y, GLenum format, GLenum type)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    // GL keeps an error until it is read, so an older one left here would make a valid write look
    // refused.
    while (glGetError() != GL_NO_ERROR) {
    }
    const std::uint32_t texel = 0;
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, 1, 1, format, type, &texel);
    return glGetError() == GL_NO_ERROR;
}

// Three probes pin the size down: for 8 x 8, (7, 7) must be accepted while (8, 0) and (0, 8) are
// refused. The refusals alone would prove little, since a wrong format is refused everywhere; the
// accepted corner shows that the format is right.
void ExpectTextureSize(GLuint texture, int width, int height, GLenum format, GLenum type)
{
    EXPECT_TRUE(Accepts(texture, width - 1, height - 1, format, type)) << width << "x" << height;
    EXPECT_FALSE(Accepts(texture, width, 0, format, type)) << "wider than " << width;
    EXPECT_FALSE(Accepts(texture, 0, height, format, type)) << "taller than " << height;
}

class ImageTexture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_gl.Valid()) << m_gl.Error(); }

    // Returns the drawn pixels row by row, so (x, y) is at index y * width + x. The size is that
    // of the drawing, not of the source bitmap, and has to fit the context. Clearing first keeps
    // an earlier drawing out of the result.
    std::vector<Rgba> Draw(const tavra::SPTextureResource &texture, int width, int height)
    {
        m_gl.Clear({0, 0, 0, 0});
        m_gl.DrawTexture(texture->GetName(), width, height);
        return m_gl.Pixels(0, 0, width, height);
    }

    // The capture cases depend on this size: a rectangle starting at x = 500 has 12 columns left,
    // and one at y = 300 lies below the last row.
    GlTestContext m_gl{512, 256};
};

TEST_F(ImageTexture, TwentyFourBitsBecome565TopRowFirst)
{
    // Channel values on the 5-6-5 grid are not moved by the dither.
    const Rgba top{200, 100, 48, 255}, bottom{16, 252, 240, 255};
    auto image = Painted(8, 8, 24, [&](int, int y) { return y < 4 ? top : bottom; });
    tavra::SPTextureResource texture;
    ASSERT_TRUE(image->GetTexture(texture));
    ASSERT_TRUE(texture);

    GLint value = 0;
    glBindTexture(GL_TEXTURE_2D, texture->GetName());
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
    EXPECT_EQ(value, GL_LINEAR);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &value);
    EXPECT_EQ(value, GL_LINEAR);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &value);
    EXPECT_EQ(value, GL_REPEAT);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &value);
    EXPECT_EQ(value, GL_REPEAT);

    const std::vector<Rgba> pixels = Draw(texture, 8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const Rgba expected = y < 4 ? top : bottom;
            const Rgba got = pixels[y * 8 + x];
            SCOPED_TRACE(testing::Message() << x << "," << y << " " << got);
            // Reading back widens 5 or 6 bits to 8, so only the bits the texture kept are
            // compared. Red 200 is stored as 25 and comes back near 206, and both give 25 after
            // the shift.
            EXPECT_EQ(got.r >> 3, expected.r >> 3);
            EXPECT_EQ(got.g >> 2, expected.g >> 2);
            EXPECT_EQ(got.b >> 3, expected.b >> 3);
            EXPECT_EQ(got.a, 255);
        }
    // 200 has no exact 5-bit form: the texture holds 16 bits, not 24.
    EXPECT_NE(pixels[0].r, 200);
    ExpectTextureSize(texture->GetName(), 8, 8, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
    EXPECT_FALSE(Accepts(texture->GetName(), 0, 0, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4));
}

// The grey lies between two levels in each channel: 12.5, 37.5 and 25.125. Dithering has to mix
// the neighbouring levels in the right proportion, whereas plain truncation would give 12, 37 and
// 25 everywhere.
TEST_F(ImageTexture, DitheringKeepsTheAverageColour)
{
    const Rgba grey{100, 150, 201, 255};
    auto image = Flat(64, 64, 24, grey);
    tavra::SPTextureResource texture;
    ASSERT_TRUE(image->GetTexture(texture));
    const std::vector<Rgba> pixels = Draw(texture, 64, 64);
    // Each 16 x 16 tile of a threshold matrix holds every offset equally often,
    // so over whole tiles the reduced levels average to the exact source value.
    double red = 0, green = 0, blue = 0;
    std::set<int> reds;
    for (const Rgba &p : pixels) {
        red += p.r >> 3;
        green += p.g >> 2;
        blue += p.b >> 3;
        reds.insert(p.r);
    }
    // The sums are whole numbers and 4096 is a power of two, so the averages come out exact.
    const double count = double(pixels.size());
    EXPECT_DOUBLE_EQ(red / count, grey.r / 8.0);
    EXPECT_DOUBLE_EQ(green / count, grey.g / 4.0);
    EXPECT_DOUBLE_EQ(blue / count, grey.b / 8.0);
    EXPECT_EQ(reds.size(), 2u);
}

// White is the top level of each channel, where an added dither offset could carry over and show
// as dark specks. The 37 x 21 size also brings in row padding at 24 bits and rescaling to 64 x 32.
TEST_F(ImageTexture, WhiteStaysWhiteEverywhere)
{
    for (int depth : {24, 32}) {
        SCOPED_TRACE(depth);
        auto image = Flat(37, 21, depth, {255, 255, 255, 255});
        tavra::SPTextureResource texture;
        ASSERT_TRUE(image->GetTexture(texture));
        for (const Rgba &p : Draw(texture, 64, 32))
            ASSERT_EQ(p, (Rgba{255, 255, 255, 255}));
    }
}

TEST_F(ImageTexture, ThirtyTwoBitsBecome4444WithAlpha)
{
    const Rgba clear{255, 0, 0, 0}, solid{0, 0, 255, 255}, half{0, 255, 0, 136};
    auto image = Painted(4, 4, 32, [&](int x, int) { return x == 0 ? clear : x == 1 ? solid : half; });
    tavra::SPTextureResource texture;
    ASSERT_TRUE(image->GetTexture(texture));
    const std::vector<Rgba> pixels = Draw(texture, 4, 4);
    EXPECT_EQ(pixels[0].a, 0);
    EXPECT_EQ(pixels[1], solid);
    EXPECT_EQ(pixels[2].a >> 4, half.a >> 4);
    // Green stays at 255 beside an alpha of 136, so neither the conversion nor the drawing
    // multiplies colour by alpha.
    EXPECT_EQ(pixels[2].g, 255);
    ExpectTextureSize(texture->GetName(), 4, 4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4);
    EXPECT_FALSE(Accepts(texture->GetName(), 0, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5));
}

TEST_F(ImageTexture, PaletteTransparencyChoosesTheTextureFormat)
{
    for (bool transparent : {true, false}) {
        SCOPED_TRACE(transparent);
        // 8 bits, index 0 black and 1 yellow.
        unsigned char pixels[4 * 4] = {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1};
        Image image;
        ASSERT_TRUE(image.LoadMemory(pixels, 4, 4, 8));
        // The raw form leaves the palette grey; colour and transparency go through the encoder.
        unsigned char *png = nullptr;
        unsigned long size = 0;
        ASSERT_TRUE(image.SaveMemory(&png, &size, Image::ImageType::PNG));
        FIMEMORY *memory = FreeImage_OpenMemory(png, DWORD(size));
        FIBITMAP *bitmap = FreeImage_LoadFromMemory(FIF_PNG, memory, 0);
        // FreeImage reads straight from the png buffer, so the buffer is freed only after decoding
        // is done and the stream is closed.
        FreeImage_CloseMemory(memory);
        std::free(png);
        FreeImage_GetPalette(bitmap)[1] = RGBQUAD{0, 255, 255, 0};
        if (transparent) {
            BYTE table[2] = {0, 255};
            FreeImage_SetTransparencyTable(bitmap, table, 2);
        }
        // Opened without a buffer, the stream grows its own storage. FreeImage_AcquireMemory
        // returns a pointer into it, so the stream stays open until the image has loaded those
        // bytes.
        memory = FreeImage_OpenMemory();
        FreeImage_SaveToMemory(FIF_PNG, bitmap, memory, 0);
        FreeImage_Unload(bitmap);
        BYTE *bytes = nullptr;
        DWORD count = 0;
        FreeImage_AcquireMemory(memory, &bytes, &count);
        ASSERT_TRUE(image.LoadMemory(bytes, count));
        FreeImage_CloseMemory(memory);
        // Both rounds load an 8-bit image, so depth alone cannot decide between the two formats;
        // the transparency table does.
        EXPECT_EQ(image.GetDepth(), 8);

        tavra::SPTextureResource texture;
        ASSERT_TRUE(image.GetTexture(texture));
        const std::vector<Rgba> drawn = Draw(texture, 4, 4);
        EXPECT_EQ(drawn[1], (Rgba{255, 255, 0, 255}));
        EXPECT_EQ(drawn[0].a, transparent ? 0 : 255);
        EXPECT_EQ(Accepts(texture->GetName(), 0, 0, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4), transparent);
        EXPECT_EQ(Accepts(texture->GetName(), 0, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5), !transparent);
    }
}

TEST_F(ImageTexture, SidesBecomePowersOfTwoCappedAt512)
{
    // Sides round up to a power of two and stop at 512: 100 gives 128, 640 gives 512, and 513
    // gives 512 instead of 1024. Exact powers such as 1 and 512 stay as they are.
    const struct {
        int width, height, textureWidth, textureHeight;
    } cases[] = {{100, 60, 128, 64}, {640, 100, 512, 128}, {1, 3, 1, 4}, {512, 513, 512, 512}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        auto image = Flat(c.width, c.height, 24, {0, 255, 0, 255});
        tavra::SPTextureResource texture;
        ASSERT_TRUE(image->GetTexture(texture));
        // The image keeps its own bitmap.
        EXPECT_EQ(image->GetWidth(), c.width);
        EXPECT_EQ(image->GetHeight(), c.height);
        ExpectTextureSize(texture->GetName(), c.textureWidth, c.textureHeight, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
    }
}

TEST_F(ImageTexture, RescaledTexturesKeepThePicture)
{
    // 100 x 60: left half red, right half blue; stretched, not cropped.
    auto image = Painted(100, 60, 24, [](int x, int) { return x < 50 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 255, 255}; });
    tavra::SPTextureResource texture;
    ASSERT_TRUE(image->GetTexture(texture));
    const std::vector<Rgba> pixels = Draw(texture, 128, 64);
    // The edge between the colours moves from column 50 to about 64, so columns 5, 122 and 127 are
    // clear of any blending around it. The last sample is the far corner, which a cropped or
    // padded picture could miss.
    EXPECT_EQ(pixels[10 * 128 + 5], (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixels[10 * 128 + 122], (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(pixels[63 * 128 + 127], (Rgba{0, 0, 255, 255}));
}

TEST_F(ImageTexture, TheTextureIsMadeOnceUntilTheBitmapChanges)
{
    auto image = Flat(8, 8, 24, {255, 0, 0, 255});
    tavra::SPTextureResource first, second;
    ASSERT_TRUE(image->GetTexture(first));
    ASSERT_TRUE(image->GetTexture(second));
    EXPECT_EQ(first, second);
    EXPECT_EQ(image->ScriptGetTexture(), first);

    // Changing the bitmap drops the image's texture, and the next request builds one from the
    // flipped pixels.
    ASSERT_TRUE(image->FlipVertical());
    tavra::SPTextureResource third = image->ScriptGetTexture();
    ASSERT_TRUE(third);
    EXPECT_NE(third, first);
    // Users of the old texture keep it.
    EXPECT_TRUE(glIsTexture(first->GetName()));

    image->Clear();
    tavra::SPTextureResource none;
    EXPECT_FALSE(image->GetTexture(none));
    EXPECT_FALSE(none);
    EXPECT_FALSE(image->ScriptGetTexture());
    EXPECT_TRUE(glIsTexture(third->GetName()));
}


TEST_F(ImageTexture, AFailedUploadAssertsAndAnswersFalse)
{
    g_traces.clear();
    ASSERT_TRUE(tavra::Debug::OnTrace.Connect(&CollectTrace));
    tavra::SPTextureResource texture;
    const std::uint16_t texel = 0;
    while (glGetError() != GL_NO_ERROR) {
    }
    EXPECT_FALSE(Image::CreateTexture(GL_RGB, -1, 1, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, &texel, texture));
    EXPECT_FALSE(Image::CreateTexture(GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, nullptr, texture));
    // Disconnecting before the ASSERT below keeps the collector from staying attached when that
    // check ends the test early.
    tavra::Debug::OnTrace.Disconnect(&CollectTrace);
    EXPECT_FALSE(texture);
    ASSERT_EQ(g_traces.size(), 1u);
    EXPECT_NE(g_traces[0].find(u"ASSERT FAIL! [DISABLE ASSERTS BEFORE SHIP] - false in "), std::u16string::npos);
    EXPECT_NE(g_traces[0].find(u"TextureUpload.cpp"), std::u16string::npos);
}

// A plain TEST, since the fixture would supply a context. The inner block creates one and destroys
// it again, so none is left when the texture and the capture are requested.
TEST(ImageTextureWithoutContext, CreationFailsCleanly)
{
    {
        GlTestContext gl;
        ASSERT_TRUE(gl.Valid()) << gl.Error();
    }
    auto image = Flat(4, 4, 24, {1, 2, 3, 255});
    tavra::SPTextureResource texture;
    EXPECT_FALSE(image->GetTexture(texture));
    EXPECT_FALSE(texture);
    EXPECT_FALSE(image->LoadFromDesktop(tavra::RectF(0, 0, 4 << 16, 4 << 16)));
}

// Adds a known picture to the framebuffer: blue all over, with red in rows 8 to 15 and green in
// rows 16 to 23 of columns 16 to 47.
class ImageCapture : public ImageTexture {
protected:
    void SetUp() override
    {
        ImageTexture::SetUp();
        m_gl.Clear({0, 0, 255, 255});
        // A red band over the top 8 rows of a green block at (16, 8), 32 x 16.
        m_gl.Fill(16, 8, 32, 16, {0, 255, 0, 255});
        m_gl.Fill(16, 8, 32, 8, {255, 0, 0, 255});
    }
    static tavra::RectF Rect(int x, int y, int width, int height)
    {
        // Multiplying converts pixels to 16.16 fixed point and, unlike a left shift in older C++,
        // is well defined for negative positions.
        return tavra::RectF(x * 65536, y * 65536, width * 65536, height * 65536);
    }
};

TEST_F(ImageCapture, CopiesTheRectangleTopRowFirst)
{
    auto image = Flat(4, 4, 24, {0, 0, 0, 255});
    ASSERT_TRUE(image->LoadFromDesktop(Rect(16, 8, 32, 16)));
    EXPECT_FALSE(image->CanModify());
    EXPECT_FALSE(image->FlipHorizontal());
    // The bitmap is left alone; the texture is the capture.
    EXPECT_EQ(image->GetWidth(), 4);
    tavra::SPTextureResource texture;
    ASSERT_TRUE(image->GetTexture(texture));
    const std::vector<Rgba> pixels = Draw(texture, 32, 16);
    EXPECT_EQ(pixels[0], (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixels[7 * 32 + 31], (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixels[8 * 32], (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(pixels[15 * 32 + 31], (Rgba{0, 255, 0, 255}));
    ExpectTextureSize(texture->GetName(), 32, 16, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
}

TEST_F(ImageCapture, ClipsToTheScreenAndRescalesToPowersOfTwo)
{
    // Each rectangle is clipped first and rounded up afterwards. 500 + 64 passes 512, leaving 12
    // columns that become 16; 30 x 10 becomes 32 x 16; -8 + 24 leaves 16, which needs no
    // rescaling.
    const struct {
        tavra::RectF rect;
        bool captured;
        int textureWidth, textureHeight;
    } cases[] = {
        {Rect(-100, 0, 50, 10), false, 0, 0},  // entirely left
        {Rect(0, 300, 10, 10), false, 0, 0},   // below
        {Rect(10, 10, 0, 10), false, 0, 0},    // empty
        {Rect(500, 0, 64, 16), true, 16, 16},  // past the right edge: 12 wide
        {Rect(16, 8, 30, 10), true, 32, 16},   // rescaled
        {Rect(-8, -8, 24, 24), true, 16, 16},  // clipped at the top-left
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.rect.x.ToInt() << "," << c.rect.y.ToInt() << " "
                                        << c.rect.width.ToInt() << "x" << c.rect.height.ToInt());
        Image image;
        EXPECT_EQ(image.LoadFromDesktop(c.rect), c.captured);
        tavra::SPTextureResource texture;
        EXPECT_EQ(image.GetTexture(texture), c.captured);
        if (c.captured)
            ExpectTextureSize(texture->GetName(), c.textureWidth, c.textureHeight, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
    }
}

} // namespace
