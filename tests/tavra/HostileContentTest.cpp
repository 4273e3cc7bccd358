// Movies, language files and images made to hurt: each is refused with a clear
// trace, or read at a bounded cost, and nothing crashes.
#include "platform/fs/DeviceRoot.h"
#include "tavra/include/Debug.h"
#include "tavra/include/Image.h"
#include "tavra/include/Language.h"
#include "tavra/include/Locale.h"
#include "tavra/include/Movie.h"
#include "tavra/include/MovieClip.h"
#include "tavra/include/NameHash.h"
#include "tavra/include/Node.h"
#include "tavra/include/Scene.h"
#include "tavra/include/UpdateContext.h"
#include "tavra/src/XmlDeserializer.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/MovieDocumentFolder.h"
#include "tests/support/MovieDocumentWriter.h"
#include "tests/support/TraceCollector.h"
#include "tests/support/Utf16File.h"

#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using testsupport::Blob;
using testsupport::MovieDocumentFolder;
using testsupport::MovieDocumentNode;
using testsupport::MovieDocumentWriter;

// Callers ask for up to 100000 copies, so the space is reserved once instead of growing step by
// step.
std::string Repeat(const std::string &part, int times)
{
    std::string text;
    text.reserve(part.size() * size_t(times));
    for (int i = 0; i < times; ++i)
        text += part;
    return text;
}

// Lowest byte first: 0x01020304 is stored as 04 03 02 01.
void PutU32(Blob &out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

// Twelve bytes: the kind, the hash standing for the name, and the payload size, which does not
// count the header itself. ObjectChain's sums rest on both facts.
void PutChunkHeader(Blob &out, uint32_t kind, const char16_t *name, uint32_t payload)
{
    PutU32(out, kind);
    PutU32(out, NameHash(name));
    PutU32(out, payload);
}

// One "Object" of the type holding the next in its "Children", depth objects in
// all: written front to back, since each chunk's size is known beforehand.
Blob ObjectChain(int depth, const char16_t *type)
{
    // The value is encoded once and copied into each level. With its 12-byte header it makes
    // typeChunk, the size of an object that has no children.
    const Blob typeValue = MovieDocumentWriter::Encode(std::u16string(type));
    const uint32_t typeChunk = 12 + uint32_t(typeValue.size());
    Blob out;
    out.reserve(size_t(depth) * (24 + typeChunk));
    for (int level = 0; level < depth; ++level) {
        const uint32_t below = uint32_t(depth - 1 - level);
        // Each object below adds a "Children" header, an "Object" header (24 bytes together) and a
        // type chunk. With T for typeChunk and a depth of 2, the outer payload is T + (24 + T) and
        // the inner one is T.
        PutChunkHeader(out, 1, u"Object", typeChunk + below * (24 + typeChunk));
        PutChunkHeader(out, 2, u"Type", uint32_t(typeValue.size()));
        out.insert(out.end(), typeValue.begin(), typeValue.end());
        // This payload is the next object's 12-byte header and everything that object holds. The
        // innermost object gets no "Children" chunk, so the bytes end exactly where the declared
        // sizes say.
        if (below > 0)
            PutChunkHeader(out, 1, u"Children", 12 + typeChunk + (below - 1) * (24 + typeChunk));
    }
    return out;
}

MovieDocumentNode Property(const std::u16string &name, testsupport::MovieDocumentValue value)
{
    return std::move(MovieDocumentNode(u"Property").Value(u"Name", name).Value(u"Value", std::move(value)));
}

// The part shared by the binary movies here; each test appends its own scenes.
MovieDocumentNode MovieNode()
{
    MovieDocumentNode movie(u"Movie");
    movie.Child(MovieDocumentNode(u"LibraryManager"));
    movie.Child(Property(u"Platform", std::u16string(u"GLESPlatform")));
    return movie;
}

// Objects below the scene, counted level by level.
int TreeDepth(const tavra::Scene *scene)
{
    if (scene->GetNodes().empty())
        return 0;
    int depth = 1;
    // Walks one whole level at a time instead of recursing, so a very deep tree cannot exhaust the
    // test's own stack. A chain of three nodes passes through depths 1, 2 and 3 and returns 3; a
    // scene without nodes gives 0.
    std::vector<const tavra::Node *> level(scene->GetNodes().begin(), scene->GetNodes().end());
    while (true) {
        std::vector<const tavra::Node *> next;
        for (const tavra::Node *node : level)
            next.insert(next.end(), node->GetChildren().begin(), node->GetChildren().end());
        if (next.empty())
            return depth;
        ++depth;
        level = std::move(next);
    }
}

class HostileContentTest : public ::testing::Test {
protected:
    // Writes the host file and returns the engine's path to it. The name is widened char by char,
    // so it has to be ASCII. The temporary stream closes at the end of its statement, so the file
    // is complete before anything loads it.
    std::u16string WriteFile(const std::string &name, const std::string &bytes)
    {
        std::ofstream(folder.HostPath(name), std::ios::binary) << bytes;
        return folder.EnginePath(std::u16string(name.begin(), name.end()));
    }

    std::u16string WriteMovie(const std::string &name, const MovieDocumentNode &movie)
    {
        const Blob bytes = MovieDocumentWriter::Write(movie);
        return WriteFile(name, std::string(bytes.begin(), bytes.end()));
    }

    MovieDocumentFolder folder;
    // Gathers messages across the whole test; loops call Clear so that one case cannot pass on the
    // trace of the case before.
    testsupport::TraceCollector traces;
};

// Nesting hidden behind declarations, which the parser skips, deep enough to
// overflow its stack.
std::vector<std::pair<const char *, std::string>> HiddenNesting(const std::string &open, const std::string &close)
{
    // A depth count that took the text inside declarations for tags would be misled by each of
    // these. In the first and third, the 100000 closers would cancel the openers that follow. In
    // the second, the '>' of the closing tag ends the declaration, so each round leaves one more
    // element open.
    const int deep = 100000;
    return {
        {"closing tags inside a declaration", "<!x " + Repeat("</a", deep) + ">" + Repeat(open, deep)},
        {"declarations swallow closing tags", Repeat(open + "<!x " + close, deep)},
        {"doctype subset swallows closing tags", "<!DOCTYPE d [" + Repeat(close, deep) + "]>" + Repeat(open, deep)},
    };
}

TEST_F(HostileContentTest, XmlMoviesNestedBehindDeclarationsAreRefused)
{
    // Each text goes in twice: straight to the deserializer from memory, then as a file through
    // Movie::Load, which must pass the refusal on.
    for (const auto &[what, text] : HiddenNesting("<Movie>", "</Movie>")) {
        SCOPED_TRACE(what);
        traces.Clear();
        const std::string bytes = testsupport::Utf16Le(text);
        tavra::XmlDeserializer document;
        EXPECT_FALSE(document.LoadFromMemory(bytes.data(), bytes.size(), u"\\hostile.tvx"));
        EXPECT_TRUE(traces.Contains(u"nest deeper than 1024 levels"));

        boost::intrusive_ptr<tavra::Movie> movie(new tavra::Movie);
        EXPECT_FALSE(movie->Load(WriteFile("hostile.tvx", bytes).c_str(), u"en-US"));
    }
}

TEST_F(HostileContentTest, LanguageFilesNestedBehindDeclarationsAreRefused)
{
    for (const auto &[what, text] : HiddenNesting("<xliff>", "</xliff>")) {
        SCOPED_TRACE(what);
        traces.Clear();
        tavra::Language language;
        EXPECT_FALSE(language.Load(WriteFile("hostile.xml", testsupport::Utf16Le(text)).c_str()));
        EXPECT_TRUE(traces.Contains(u"nest deeper than 1024 levels"));
    }
}

TEST_F(HostileContentTest, BinaryObjectsNestedTooDeepAreRefusedNamingTheFile)
{
    MovieDocumentNode movie = MovieNode();
    // The chain is put in as ready-made bytes under the "Children" name, so no 20000 nested
    // document nodes have to be built and written.
    movie.Child(std::move(MovieDocumentNode(u"Scene")
                              .Child(Property(u"Instance Name", std::u16string(u"deep")))
                              .Raw(1, NameHash(u"Children"), ObjectChain(20000, u"Group"))));
    const std::u16string path = WriteMovie("deep.tavra", movie);

    boost::intrusive_ptr<tavra::Movie> player(new tavra::Movie);
    // A scene that fails to load is still shown; the deep tree is not in it.
    ASSERT_TRUE(player->Load(path.c_str(), u"en-US"));
    // The expected text spells out the path and the number 512, so a change to the limit has to be
    // made here too.
    EXPECT_TRUE(traces.Contains(path + u" nest deeper than 512 levels; not loaded"));
    tavra::Scene *scene = player->GetActiveScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(TreeDepth(scene), 0);
    // Runs an update to show that the scene left without its tree still works.
    tavra::UpdateContext context;
    scene->Update(context);
}

TEST_F(HostileContentTest, ObjectsUpToTheLimitLoadAndUpdate)
{
    // Both sides of the limit: a chain of exactly kMaxLoadDepth loads whole, while one level more
    // leaves the scene empty instead of cut off at the limit.
    for (const int depth : {tavra::Asset::kMaxLoadDepth, tavra::Asset::kMaxLoadDepth + 1}) {
        SCOPED_TRACE(depth);
        traces.Clear();
        MovieDocumentNode movie = MovieNode();
        movie.Child(std::move(MovieDocumentNode(u"Scene").Raw(1, NameHash(u"Children"), ObjectChain(depth, u"Group"))));
        boost::intrusive_ptr<tavra::Movie> player(new tavra::Movie);
        ASSERT_TRUE(player->Load(WriteMovie("limit.tavra", movie).c_str(), u"en-US"));
        tavra::Scene *scene = player->GetActiveScene();
        ASSERT_NE(scene, nullptr);
        const bool within = depth <= tavra::Asset::kMaxLoadDepth;
        EXPECT_EQ(TreeDepth(scene), within ? depth : 0);
        EXPECT_EQ(traces.Contains(u"nest deeper than"), !within);
        tavra::UpdateContext context;
        scene->Update(context);
    }
}

// Exactly kMaxScenes scenes must load. The same document with one more is refused as a whole,
// unlike a scene nested too deep, which still leaves a movie that loads.
TEST_F(HostileContentTest, AbsurdSceneCountsAreRefusedNamingTheFile)
{
    MovieDocumentNode movie = MovieNode();
    for (int i = 0; i < tavra::Movie::kMaxScenes; ++i)
        movie.Child(MovieDocumentNode(u"Scene"));
    boost::intrusive_ptr<tavra::Movie> player(new tavra::Movie);
    ASSERT_TRUE(player->Load(WriteMovie("most.tavra", movie).c_str(), u"en-US"));
    EXPECT_EQ(player->GetScenes()->GetCount(), tavra::Movie::kMaxScenes);

    movie.Child(MovieDocumentNode(u"Scene"));
    const std::u16string path = WriteMovie("scenes.tavra", movie);
    // A new player, so that the empty scene list checked below is the result of this load alone.
    player = new tavra::Movie;
    EXPECT_FALSE(player->Load(path.c_str(), u"en-US"));
    EXPECT_TRUE(traces.Contains(path + u" has 257 scenes, more than 256; not loaded"));
    EXPECT_TRUE(player->GetScenes()->IsEmpty());
}

TEST_F(HostileContentTest, LanguageKeyExpansionIsBoundedInLength)
{
    tavra::Locale locale;
    const std::u16string filler(16000, u'x');
    // The key contains itself, so each expansion adds 16000 units and leaves another key to
    // expand. Four rounds give 64000, and a fifth would pass 65536.
    locale.AddString(u"a", u"[[a]]" + filler);
    // Keys that expand into each other, each adding a little.
    locale.AddString(u"b", u"[[c]][[c]]" + std::u16string(100, u'y'));
    // Each "b" yields two "c" and each "c" two "b", so the number of keys grows fourfold per full
    // turn. A bound on nesting alone would still allow a huge text.
    locale.AddString(u"c", u"[[b]][[b]]");
    for (const char16_t *text : {u"[[a]]", u"[[b]]"}) {
        // Both keys are five units long and ASCII, so the range covers the whole text and narrows
        // it for the message.
        SCOPED_TRACE(std::string(text, text + 5));
        traces.Clear();
        const Bstrlib::BString expanded = locale.ProcessString(text);
        EXPECT_LE(expanded.length(), tavra::Locale::kMaxExpandedLength);
        // Guards against stopping too early. A quarter of 65536 is 16384, while a single expansion
        // of "a" gives only 16005 units.
        EXPECT_GT(expanded.length(), tavra::Locale::kMaxExpandedLength / 4) << "expanded as far as allowed";
        EXPECT_TRUE(traces.Contains(u"expand past 65536 units; stopped"));
    }
}

// The CRC-32 that PNG chunks carry, computed bit by bit. It starts from all ones and is inverted
// at the end.
uint32_t Crc32(const std::string &bytes)
{
    uint32_t crc = 0xffffffffu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        // Subtracting the low bit from zero gives a mask of all ones or all zeros, so the
        // polynomial is applied only when the bit shifted out is 1.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A valid PNG header and trailer around no picture data, declaring the size.
std::string PngDeclaring(uint32_t width, uint32_t height)
{
    // A PNG chunk is the data length, the type, the data and a checksum. The numbers go high byte
    // first, the length leaves out the type, and the checksum covers type and data. A wrong
    // checksum could get the file refused for that instead of for its size.
    auto chunk = [](const std::string &type, const std::string &data) {
        std::string out;
        for (int i = 3; i >= 0; --i)
            out.push_back(char(data.size() >> (8 * i)));
        const std::string body = type + data;
        out += body;
        const uint32_t crc = Crc32(body);
        for (int i = 3; i >= 0; --i)
            out.push_back(char(crc >> (8 * i)));
        return out;
    };
    std::string header;
    for (uint32_t side : {width, height})
        for (int i = 3; i >= 0; --i)
            header.push_back(char(side >> (8 * i)));
    header += std::string("\x08\x02\x00\x00\x00", 5); // 8-bit RGB
    // The explicit lengths here and above are needed because the bytes include zeros, which would
    // end a plain C string.
    const std::string idat("\x78\x9c\x03\x00\x00\x00\x00\x01", 8);
    return "\x89PNG\r\n\x1a\n" + chunk("IHDR", header) + chunk("IDAT", idat) + chunk("IEND", "");
}

// The screen and the frame are each square and declared separately. GIF numbers go low byte first,
// so 4096 is written as 00 10.
std::string GifDeclaring(uint16_t screen, uint16_t frame)
{
    std::string gif = "GIF89a";
    gif += char(screen & 0xff);
    gif += char(screen >> 8);
    gif += char(screen & 0xff);
    gif += char(screen >> 8);
    gif += std::string("\x00\x00\x00", 3);
    gif += std::string("\x21\xfe\x03hey\x00", 7); // a comment before the frame
    gif += std::string("\x2c\x00\x00\x00\x00", 5);
    gif += char(frame & 0xff);
    gif += char(frame >> 8);
    gif += char(frame & 0xff);
    gif += char(frame >> 8);
    gif += std::string("\x00\x02\x02\x44\x01\x00\x3b", 7);
    return gif;
}

TEST_F(HostileContentTest, ImagesDeclaringHugeSizesAreRefusedBeforeDecoding)
{
    const char16_t *tooLarge = u"pixels, more than 4096 on a side";
    struct Case {
        const char *what;
        std::string bytes;
        const char16_t *trace;
    };
    // The two GIF rows make only one of the sizes huge, so checking just the screen or just the
    // frame would let one of them through. The second PNG has a side so large that it is refused
    // with a different trace.
    const std::vector<Case> images = {
        {"png", PngDeclaring(65535, 65535), tooLarge},
        {"png beyond what its reader takes", PngDeclaring(1, 0x7fffffff), u"cannot be read"},
        {"gif screen", GifDeclaring(65535, 1), tooLarge},
        {"gif frame", GifDeclaring(1, 65535), tooLarge},
    };
    // The PNG is only 65 bytes long, yet at three bytes a pixel its declared picture would take
    // about 12.9 billion.
    ASSERT_LT(images[0].bytes.size(), 100u);
    for (const Case &c : images) {
        SCOPED_TRACE(c.what);
        traces.Clear();
        tavra::Image fromMemory;
        std::vector<unsigned char> data(c.bytes.begin(), c.bytes.end());
        EXPECT_FALSE(fromMemory.LoadMemory(data.data(), data.size()));
        EXPECT_TRUE(traces.Contains(c.trace));

        // Cleared so that loading from a file has to produce the trace itself, not lean on the one
        // from memory.
        traces.Clear();
        tavra::Image fromFile;
        // The name's ending follows the content: GIF data starts with 'G', PNG data with another
        // byte.
        const std::string name = std::string("huge.") + (c.bytes[0] == 'G' ? "gif" : "png");
        EXPECT_FALSE(fromFile.LoadFile(Bstrlib::BString(WriteFile(name, c.bytes))));
        EXPECT_TRUE(traces.Contains(c.trace));
    }
}

TEST_F(HostileContentTest, ImagesWithinTheLimitStillLoad)
{
    // The same header with a small size decodes as the library can.
    for (const std::string &bytes : {GifDeclaring(4, 4), GifDeclaring(4096, 2)}) {
        traces.Clear();
        tavra::Image image;
        std::vector<unsigned char> data(bytes.begin(), bytes.end());
        // The result is not checked. The test asks only that the size limit is not what stops the
        // image; 4096 is the largest side allowed, not the first refused.
        image.LoadMemory(data.data(), data.size());
        EXPECT_FALSE(traces.Contains(u"more than 4096")) << bytes.size();
    }
    EXPECT_EQ(tavra::Image::MaxImageSide(), tavra::Image::kMaxImageSide) << "no GL context is current";
}

TEST_F(HostileContentTest, TheCurrentContextsLargestTextureBoundsImages)
{
    // The context has to stay alive through the last check, since MaxImageSide follows whichever
    // context is current.
    testsupport::GlTestContext gl(8, 8);
    ASSERT_TRUE(gl.Valid()) << gl.Error();
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    // If the query set nothing, largest would still be 0 and the comparison below would mean
    // little.
    ASSERT_GT(largest, 0);
    EXPECT_EQ(tavra::Image::MaxImageSide(), std::min(int(largest), tavra::Image::kMaxImageSide));
}

TEST_F(HostileContentTest, AMoviesScriptsStayInsideTheDevice)
{
    MovieDocumentNode movie = MovieNode();
    movie.Child(MovieDocumentNode(u"Scene"));
    boost::intrusive_ptr<tavra::Movie> player(new tavra::Movie);
    ASSERT_TRUE(player->Load(WriteMovie("scripts.tavra", movie).c_str(), u"en-US"));
    lua_State *L = player->GetActiveScene()->GetLUAState();
    ASSERT_NE(L, nullptr);
    // A device root of its own (existing, so nothing is copied into it).
    std::filesystem::create_directory(folder.HostPath("device"));
    // From here on the device is the "device" subfolder, so the movie file written beside it lies
    // outside.
    platform::fs::SetDeviceRoot(folder.HostPath("device"));
    const std::string hostFile = folder.HostPath("scripts.tavra");
    // Joins four results into one text: what loadfile gives for the host path, what loadstring
    // gives for a dumped function, the type of package.loadlib, and the message from loadstring.
    // The expected three nils mean that both loads were refused and loadlib is absent.
    const std::string code = "local f, e = loadfile('" + hostFile + "')"
                             " local g, d = loadstring(string.dump(function() end))"
                             " return tostring(f) .. '|' .. tostring(g) .. '|' .. type(package.loadlib) .. '|' .. d";
    // On failure the error message is on top of the stack and is printed; on success the returned
    // text is there for the next check.
    ASSERT_EQ(luaL_dostring(L, code.c_str()), 0) << lua_tostring(L, -1);
    EXPECT_STREQ(lua_tostring(L, -1), "nil|nil|nil|precompiled chunks are not accepted here");
    lua_pop(L, 1);
    // The root is not tied to this test's objects, so the setting is cleared before the temporary
    // folder goes away.
    platform::fs::SetDeviceRoot({});
}

} // namespace
