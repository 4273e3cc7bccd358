// "QTC1" compressed texture files: the layout walk, its failures, the level
// uploads (recorded through a fake where the GL at hand lacks the format, real
// where it has it) and the images loaded from such files.
#include "tavra/include/CompressedTexture.h"
#include "tavra/include/Image.h"
#include "tavra/include/QtcFile.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/MovieDocumentFolder.h"
#include "tests/support/MovieDocumentWriter.h"

#include <GLES/glext.h>
#include <boost/intrusive_ptr.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using tavra::CompressedTexture;
using tavra::QtcFile;
using testsupport::Rgba;

using Bytes = std::vector<unsigned char>;

// Emits the low byte first by shifting, so the layout does not depend on the byte order of the
// machine running the test. 0x0102 goes out as 02 01 00 00.
void PutU32(Bytes &out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// One level as the builder writes it. The three header fields are written as given, without a
// check against the data, which lets a test describe sizes and formats that the reader must
// refuse.
struct LevelSpec {
    uint32_t width, height, format;
    Bytes data;
    // The record's size field, when it should lie.
    int64_t declaredSize = -1;
};

// Lays out an 8 byte header (magic, level count), then for each level a 24 byte record of six
// words with its data directly behind it, unpadded. The first level's data therefore starts at 8 +
// 24 = 32. A negative declaredCount means the real number of levels; another value is written even
// when it is wrong.
Bytes Qtc(const std::vector<LevelSpec> &levels, int64_t declaredCount = -1)
{
    Bytes out;
    PutU32(out, QtcFile::kMagic);
    PutU32(out, declaredCount < 0 ? uint32_t(levels.size()) : uint32_t(declaredCount));
    for (const LevelSpec &level : levels) {
        PutU32(out, level.width);
        PutU32(out, level.height);
        PutU32(out, level.format);
        PutU32(out, 0xdeadbeef);  // not used
        // The declared size is 64 bits wide so that -1 can mean "use the real size" while
        // 0xffffffff stays positive and is written as a size field of its own.
        PutU32(out, level.declaredSize < 0 ? uint32_t(level.data.size()) : uint32_t(level.declaredSize));
        PutU32(out, 0xfeedface);  // ignored
        out.insert(out.end(), level.data.begin(), level.data.end());
    }
    return out;
}

Bytes Filled(std::size_t size, unsigned char value) { return Bytes(size, value); }

// ---------------------------------------------------------------------------
// The layout

TEST(QtcFile, WalksTheLevelsInOrder)
{
    // The sizes add up to 8 + (24 + 8) + (24 + 16) + (24 + 2) = 106 bytes; the offsets expected
    // below follow from these records.
    const Bytes file = Qtc({{4, 4, QtcFile::ATCRGB, Filled(8, 1)},
                            {2, 2, QtcFile::RGBA8888, Filled(16, 2)},
                            {1, 1, QtcFile::RGB565, Filled(2, 3)}});
    QtcFile qtc;
    ASSERT_TRUE(qtc.Read(file.data(), file.size()));
    EXPECT_EQ(qtc.GetError(), QtcFile::Error::None);
    ASSERT_EQ(qtc.GetLevels().size(), 3u);
    const QtcFile::Level &first = qtc.GetLevels()[0];
    EXPECT_EQ(first.width, 4u);
    EXPECT_EQ(first.format, uint32_t(QtcFile::ATCRGB));
    EXPECT_EQ(first.dataSize, 8u);
    // A level's data pointer points into the buffer given to Read and is no copy, so the buffer
    // has to outlive the use of the levels.
    EXPECT_EQ(first.data, file.data() + 8 + 24);
    EXPECT_EQ(qtc.GetLevels()[1].data, file.data() + 8 + 24 + 8 + 24);
    EXPECT_EQ(qtc.GetLevels()[2].data, file.data() + file.size() - 2);
    EXPECT_EQ(qtc.GetLevels()[2].data[0], 3);

    // No levels: nothing to walk, still a file.
    const Bytes empty = Qtc({});
    // The same reader is used again after a file of three levels, so this also shows that Read
    // drops the levels of the file before.
    EXPECT_TRUE(qtc.Read(empty.data(), empty.size()));
    EXPECT_TRUE(qtc.GetLevels().empty());
}

// A failed Read reports one error and keeps the levels it had accepted before the faulty one. A
// caller has to go by the return value, since a non-empty level list does not mean that the file
// was good.
TEST(QtcFile, RejectsWhatItCannotTrust)
{
    Bytes badMagic = Qtc({{1, 1, QtcFile::RGB565, Filled(2, 0)}});
    badMagic[3] = '2';
    Bytes shortRecord = Qtc({{1, 1, QtcFile::RGB565, Filled(2, 0)}});
    // Leaves the header and 20 of the record's 24 bytes, so the magic and the count are fine and
    // the walk fails inside the first record.
    shortRecord.resize(8 + 20);
    // levelsBefore is the number of levels still listed after the failure. With 16 x 16 followed
    // by 16 x 1025 it is 1: the first level passes and the second stops the walk.
    struct Case {
        const char *what;
        Bytes bytes;
        QtcFile::Error error;
        std::size_t levelsBefore;
    } const cases[] = {
        {"bad magic", badMagic, QtcFile::Error::BadMagic, 0},
        {"only the magic", Bytes{'Q', 'T', 'C', '1'}, QtcFile::Error::Truncated, 0},
        {"too short for a magic", Bytes{'Q', 'T'}, QtcFile::Error::BadMagic, 0},
        {"a record cut short", shortRecord, QtcFile::Error::Truncated, 0},
        {"data past the end", Qtc({{2, 2, QtcFile::RGBA8888, Filled(16, 0), 17}}), QtcFile::Error::Truncated, 0},
        {"a size field near 4 GiB", Qtc({{2, 2, QtcFile::RGBA8888, Filled(16, 0), 0xffffffff}}),
         QtcFile::Error::Truncated, 0},
        {"more levels counted than present", Qtc({{1, 1, QtcFile::RGB565, Filled(2, 0)}}, 0xffffffff),
         QtcFile::Error::Truncated, 1},
        {"width 0", Qtc({{0, 4, QtcFile::RGB565, Filled(8, 0)}}), QtcFile::Error::BadSize, 0},
        {"1025 x 16", Qtc({{1025, 16, QtcFile::ATCRGB, Filled(8, 0)}}), QtcFile::Error::BadSize, 0},
        {"16 x 1025 as the second level",
         Qtc({{16, 16, QtcFile::ATCRGB, Filled(128, 0)}, {16, 1025, QtcFile::ATCRGB, Filled(8, 0)}}),
         QtcFile::Error::BadSize, 1},
        {"format 4", Qtc({{1, 1, 4, Filled(4, 0)}}), QtcFile::Error::BadFormat, 0},
        {"format 22", Qtc({{1, 1, 22, Filled(16, 0)}}), QtcFile::Error::BadFormat, 0},
    };
    for (const Case &c : cases) {
        QtcFile qtc;
        EXPECT_FALSE(qtc.Read(c.bytes.data(), c.bytes.size())) << c.what;
        EXPECT_EQ(qtc.GetError(), c.error) << c.what;
        EXPECT_EQ(qtc.GetLevels().size(), c.levelsBefore) << c.what;
    }
    QtcFile qtc;
    // The length claims 100 bytes, so it is the null pointer that has to be noticed, before the
    // magic is looked at.
    EXPECT_FALSE(qtc.Read(nullptr, 100));
    EXPECT_EQ(qtc.GetError(), QtcFile::Error::NoData);

    // 1024 is the largest side.
    const Bytes largest = Qtc({{1024, 1, QtcFile::RGB565, Filled(2048, 0)}});
    // The data fits the dimensions exactly: 1024 pixels of 2 bytes are 2048 bytes. The rejected
    // 1025 above is the first side past the limit.
    EXPECT_TRUE(qtc.Read(largest.data(), largest.size()));
}

TEST(QtcFile, EachFormatHasItsUpload)
{
    struct Case {
        uint32_t format;
        QtcFile::Upload upload;
    } const cases[] = {
        {1, {false, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 4}},
        {2, {false, GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 3}},
        {3, {false, GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2}},
        {20, {true, 0x8C93, 0, 0, 0}},
        {21, {true, 0x8C92, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        QtcFile::Upload upload{};
        ASSERT_TRUE(QtcFile::GetUpload(c.format, upload)) << c.format;
        EXPECT_EQ(upload.compressed, c.upload.compressed) << c.format;
        EXPECT_EQ(upload.internalFormat, c.upload.internalFormat) << c.format;
        // The pixel format, type and bytes per pixel describe an uncompressed upload. For the
        // compressed formats the test holds GetUpload to the flag and the internal format alone.
        if (!c.upload.compressed) {
            EXPECT_EQ(upload.format, c.upload.format) << c.format;
            EXPECT_EQ(upload.type, c.upload.type) << c.format;
            EXPECT_EQ(upload.bytesPerPixel, c.upload.bytesPerPixel) << c.format;
        }
    }
    // 0 and 19 lie directly below the two accepted groups, 1 to 3 and 20 to 21, so a range check
    // that is off by one would show here.
    QtcFile::Upload upload{};
    EXPECT_FALSE(QtcFile::GetUpload(0, upload));
    EXPECT_FALSE(QtcFile::GetUpload(19, upload));
}

// ---------------------------------------------------------------------------
// Uploads

struct UploadCall {
    bool compressed;
    GLint level;
    GLenum internalFormat;
    GLsizei width, height;
    GLenum format, type;
    GLsizei imageSize;
    const void *data;
};

// Global because the recorders are plain functions with the signatures of the GL calls and have no
// argument through which a test could pass its own list.
std::vector<UploadCall> g_calls;

void RecordTexImage(GLenum, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint, GLenum format,
                    GLenum type, const void *pixels)
{
    // GL takes the internal format as a signed value here but as a GLenum in the compressed call;
    // the cast lets both kinds be compared alike.
    g_calls.push_back({false, level, GLenum(internalFormat), width, height, format, type, 0, pixels});
}

void RecordCompressed(GLenum, GLint level, GLenum internalFormat, GLsizei width, GLsizei height, GLint,
                      GLsizei imageSize, const void *data)
{
    g_calls.push_back({true, level, internalFormat, width, height, 0, 0, imageSize, data});
}

// Filled by position: the uncompressed upload comes first, the compressed one second. It is handed
// over by address and has static storage, so the pointer stays valid through the tests.
const CompressedTexture::UploadFunctions kRecorder = {&RecordTexImage, &RecordCompressed};

// Gives each test a GL context and an empty call list. A test that installs kRecorder sees its
// uploads in g_calls; one that does not sends them to the real GL, which the tests that read
// pixels or driver errors depend on.
class CompressedUpload : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_gl.Valid()) << m_gl.Error();
        g_calls.clear();
    }
    // The upload functions are shared by the whole program. Without this reset the recorder would
    // stay installed, and a later test that draws a texture would find no pixels in it.
    void TearDown() override { CompressedTexture::SetUploadFunctions(nullptr); }

    // Asks GL itself for the filter, which works under the recorder too, because only the image
    // uploads are replaced and the texture object is real. The texture stays bound afterwards.
    static GLint MinFilter(const tavra::SPTextureResource &texture)
    {
        glBindTexture(GL_TEXTURE_2D, texture->GetName());
        GLint filter = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
        return filter;
    }

    // As a member it is built before SetUp and destroyed after TearDown, so the context exists for
    // the whole test body.
    testsupport::GlTestContext m_gl{8, 8};
};

TEST_F(CompressedUpload, EveryLevelGoesUpWithTheCallOfItsFormat)
{
    CompressedTexture::SetUploadFunctions(&kRecorder);
    // ATC stores blocks of 4 x 4 pixels, 16 bytes each with explicit alpha and 8 without. The 8 x
    // 8 level is 4 blocks, 64 bytes, and the 4 x 4 level is one block of 8.
    const Bytes file = Qtc({{8, 8, QtcFile::ATCExplicitAlpha, Filled(64, 1)},
                            {4, 4, QtcFile::ATCRGB, Filled(8, 2)},
                            {2, 2, QtcFile::RGB565, Filled(8, 3)},
                            {1, 1, QtcFile::RGB888, Filled(3, 4)}});
    tavra::SPTextureResource texture;
    ASSERT_TRUE(CompressedTexture::LoadMemory(file.data(), file.size(), texture));
    ASSERT_NE(texture, nullptr);
    // Has to be fatal, since the checks below index the list without looking at its length again.
    ASSERT_EQ(g_calls.size(), 4u);
    EXPECT_TRUE(g_calls[0].compressed);
    EXPECT_EQ(g_calls[0].level, 0);
    EXPECT_EQ(g_calls[0].internalFormat, GLenum(GL_ATC_RGBA_EXPLICIT_ALPHA_AMD));
    EXPECT_EQ(g_calls[0].width, 8);
    EXPECT_EQ(g_calls[0].imageSize, 64);
    EXPECT_EQ(g_calls[0].data, file.data() + 32);
    EXPECT_EQ(g_calls[1].level, 1);
    EXPECT_EQ(g_calls[1].internalFormat, GLenum(GL_ATC_RGB_AMD));
    EXPECT_EQ(g_calls[1].imageSize, 8);
    // Past the first level's data (32 + 64) comes the second record of 24 bytes, so its data
    // starts at 120.
    EXPECT_EQ(g_calls[1].data, file.data() + 32 + 64 + 24);
    EXPECT_FALSE(g_calls[2].compressed);
    EXPECT_EQ(g_calls[2].level, 2);
    EXPECT_EQ(g_calls[2].internalFormat, GLenum(GL_RGB));
    EXPECT_EQ(g_calls[2].format, GLenum(GL_RGB));
    EXPECT_EQ(g_calls[2].type, GLenum(GL_UNSIGNED_SHORT_5_6_5));
    EXPECT_EQ(g_calls[3].type, GLenum(GL_UNSIGNED_BYTE));
    EXPECT_EQ(g_calls[3].data, file.data() + file.size() - 3);
    // Several levels: mipmapped minification.
    EXPECT_EQ(MinFilter(texture), GL_LINEAR_MIPMAP_NEAREST);
    // The caller's bytes are only read.
    EXPECT_EQ(file, Qtc({{8, 8, QtcFile::ATCExplicitAlpha, Filled(64, 1)},
                         {4, 4, QtcFile::ATCRGB, Filled(8, 2)},
                         {2, 2, QtcFile::RGB565, Filled(8, 3)},
                         {1, 1, QtcFile::RGB888, Filled(3, 4)}}));
}

// The second and third files begin with a good level and fail at the next one, yet no call may be
// recorded. The load therefore has to check all levels before it uploads the first; uploading
// while walking would break this.
TEST_F(CompressedUpload, FailuresUploadNothingAndLeaveTheOutReferenceAlone)
{
    CompressedTexture::SetUploadFunctions(&kRecorder);
    // Something to recognise afterwards: a failed load must leave the caller's reference as it
    // was, neither cleared nor pointing to a half-made texture.
    const tavra::SPTextureResource previous = tavra::TextureResource::Create(0);
    Bytes badMagic = Qtc({{1, 1, QtcFile::RGB565, Filled(2, 0)}});
    badMagic[0] = 'X';
    const Bytes cases[] = {
        badMagic,
        Qtc({{4, 4, QtcFile::ATCRGB, Filled(8, 0)}, {1025, 16, QtcFile::ATCRGB, Filled(8, 0)}}),
        Qtc({{4, 4, QtcFile::ATCRGB, Filled(8, 0)}, {2, 2, 9, Filled(8, 0)}}),
        // Too few bytes for the pixels GL would read (rows of 6 bytes padded to 8).
        Qtc({{2, 2, QtcFile::RGB888, Filled(13, 0)}}),
    };
    for (const Bytes &bytes : cases) {
        g_calls.clear();
        tavra::SPTextureResource texture = previous;
        EXPECT_FALSE(CompressedTexture::LoadMemory(bytes.data(), bytes.size(), texture));
        EXPECT_EQ(texture, previous);
        EXPECT_TRUE(g_calls.empty());
    }
    tavra::SPTextureResource texture;
    EXPECT_FALSE(CompressedTexture::LoadMemory(nullptr, 64, texture));
    EXPECT_EQ(texture, nullptr);

    // Exactly enough: the last row needs no padding.
    g_calls.clear();
    // The first row takes 6 bytes padded to 8 and the last one 6, together 14. The 13 bytes of the
    // failing case above are one short of that.
    const Bytes exact = Qtc({{2, 2, QtcFile::RGB888, Filled(14, 0)}});
    EXPECT_TRUE(CompressedTexture::LoadMemory(exact.data(), exact.size(), texture));
    EXPECT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(MinFilter(texture), GL_LINEAR);
}

// A file without levels is a success: the texture gets a real GL name, but no image is uploaded to
// it.
TEST_F(CompressedUpload, ZeroLevelsStillMakeATexture)
{
    CompressedTexture::SetUploadFunctions(&kRecorder);
    const Bytes file = Qtc({});
    tavra::SPTextureResource texture;
    EXPECT_TRUE(CompressedTexture::LoadMemory(file.data(), file.size(), texture));
    ASSERT_NE(texture, nullptr);
    EXPECT_NE(texture->GetName(), 0u);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(CompressedUpload, UncompressedLevelsReachTheRealTexture)
{
    // Top row red, green; bottom row blue, white.
    const Bytes rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    // The same four colours as 16 bit values, low byte first: 00 f8 is 0xf800, red alone; e0 07 is
    // 0x07e0, green; 1f 00 is 0x001f, blue. Two pixels fill 4 bytes, so the rows need no padding.
    const Bytes rgb565 = {0x00, 0xf8, 0xe0, 0x07, 0x1f, 0x00, 0xff, 0xff};
    for (const auto &[format, data] : {std::pair{uint32_t(QtcFile::RGBA8888), rgba}, {uint32_t(QtcFile::RGB565), rgb565}}) {
        const Bytes file = Qtc({{2, 2, format, data}});
        tavra::SPTextureResource texture;
        ASSERT_TRUE(CompressedTexture::LoadMemory(file.data(), file.size(), texture)) << format;
        EXPECT_EQ(MinFilter(texture), GL_LINEAR);
        // Wipes the picture of the format tested before, so that the second pass cannot succeed on
        // the pixels of the first.
        m_gl.Clear({0, 0, 0, 255});
        m_gl.DrawTexture(texture->GetName(), 2, 2);
        // The first row of the file has to appear at y = 0, so these four checks cover the row
        // order as well as the colours.
        EXPECT_EQ(m_gl.Pixel(0, 0), (Rgba{255, 0, 0, 255})) << format;
        EXPECT_EQ(m_gl.Pixel(1, 0), (Rgba{0, 255, 0, 255})) << format;
        EXPECT_EQ(m_gl.Pixel(0, 1), (Rgba{0, 0, 255, 255})) << format;
        EXPECT_EQ(m_gl.Pixel(1, 1), (Rgba{255, 255, 255, 255})) << format;
    }
}

// Runs against the real GL, without the recorder. A driver that does not list the ATC format
// refuses the upload, and the load has to notice this and return no texture.
TEST_F(CompressedUpload, ALevelTheDriverRejectsFailsTheLoad)
{
    GLint count = 0;
    glGetIntegerv(GL_NUM_COMPRESSED_TEXTURE_FORMATS, &count);
    // The count is clamped at 0 because a negative one would turn into a huge size when converted.
    std::vector<GLint> formats(std::size_t(count > 0 ? count : 0));
    if (count > 0)
        glGetIntegerv(GL_COMPRESSED_TEXTURE_FORMATS, formats.data());
    if (std::find(formats.begin(), formats.end(), GL_ATC_RGB_AMD) != formats.end())
        GTEST_SKIP() << "this GL has ATC";
    const Bytes file = Qtc({{4, 4, QtcFile::ATCRGB, Filled(8, 0)}});
    tavra::SPTextureResource texture;
    EXPECT_FALSE(CompressedTexture::LoadMemory(file.data(), file.size(), texture));
    EXPECT_EQ(texture, nullptr);
    // The load has to take the error it caused out of GL's error state; left there, it would be
    // blamed on the next unrelated call that is checked.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(CompressedUpload, ImagesLoadCompressedFilesAsTexturesOnly)
{
    testsupport::MovieDocumentFolder folder;
    const Bytes file = Qtc({{1, 1, QtcFile::RGBA8888, Bytes{0, 255, 0, 255}}});
    testsupport::MovieDocumentWriter::WriteFile(folder.HostPath("green.qtc"), file);
    // Found by content when the name says nothing.
    testsupport::MovieDocumentWriter::WriteFile(folder.HostPath("green"), file);
    Bytes notQtc = file;
    // Spoils the last byte of the magic, so the name promises a compressed file and the content is
    // none. Loading it has to fail in spite of the extension.
    notQtc[3] = '0';
    testsupport::MovieDocumentWriter::WriteFile(folder.HostPath("fake.qtc"), notQtc);

    for (const char16_t *name : {u"green.qtc", u"green"}) {
        boost::intrusive_ptr<tavra::Image> image(new tavra::Image);
        ASSERT_TRUE(image->LoadFile(Bstrlib::BString(folder.EnginePath(name).c_str())));
        EXPECT_FALSE(image->CanModify());
        EXPECT_EQ(image->GetWidth(), 0);
        EXPECT_FALSE(image->FlipHorizontal());
        tavra::SPTextureResource first, second;
        ASSERT_TRUE(image->GetTexture(first));
        ASSERT_TRUE(image->GetTexture(second));
        // Asking twice gives the same resource, so the image keeps its texture and does not build
        // a new one for each request.
        EXPECT_EQ(first, second);
        m_gl.DrawTexture(first->GetName(), 1, 1);
        EXPECT_EQ(m_gl.Pixel(0, 0), (Rgba{0, 255, 0, 255}));
    }

    boost::intrusive_ptr<tavra::Image> image(new tavra::Image);
    EXPECT_FALSE(image->LoadFile(Bstrlib::BString(folder.EnginePath(u"fake.qtc").c_str())));
    EXPECT_FALSE(image->LoadFile(Bstrlib::BString(folder.EnginePath(u"absent.qtc").c_str())));

    // From memory, after a picture that could be modified.
    Bytes pixels(4, 0);
    ASSERT_TRUE(image->LoadMemory(pixels.data(), 1, 1, 24));
    EXPECT_TRUE(image->CanModify());
    Bytes bytes = file;
    // Loads into the image that just held a modifiable picture. CanModify turning false and the
    // width turning 0 show that nothing of that picture is left.
    ASSERT_TRUE(image->LoadMemory(bytes.data(), static_cast<unsigned long>(bytes.size())));
    EXPECT_FALSE(image->CanModify());
    EXPECT_EQ(image->GetWidth(), 0);
    unsigned char *saved = nullptr;
    unsigned long size = 0;
    EXPECT_FALSE(image->SaveMemory(&saved, &size, tavra::ImageFormat::CompressedTexture));
    tavra::SPTextureResource texture;
    EXPECT_TRUE(image->GetTexture(texture));

    EXPECT_FALSE(CompressedTexture::LoadFile(nullptr, texture));
    EXPECT_FALSE(CompressedTexture::LoadFile(folder.HostPath("absent.qtc").c_str(), texture));
    // Clears the reference that still holds the image's texture, so that a non-null value below
    // can only come from this load.
    texture.reset();
    EXPECT_TRUE(CompressedTexture::LoadFile(folder.HostPath("green.qtc").c_str(), texture));
    EXPECT_NE(texture, nullptr);
}

} // namespace
