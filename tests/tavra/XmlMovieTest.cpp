// Movies from XML documents: the reader chosen by the path, and the movie's locale.
#include "tavra/include/Movie.h"

#include "tavra/include/ComponentClip.h"
#include "tavra/include/ComponentClipCharacter.h"
#include "tavra/include/Library.h"
#include "tavra/include/LibraryManager.h"
#include "tavra/include/MovieClip.h"
#include "tavra/include/Node.h"
#include "tavra/include/Scene.h"
#include "tests/support/FastHeapBytes.h"
#include "tests/support/MovieDocumentFolder.h"
#include "tests/support/Utf16File.h"

#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

using Bstrlib::BString;
using testsupport::MovieDocumentFolder;

namespace {

// The dimensions are raw 16.16 fixed-point numbers: 15728640 is 240 * 65536 and 20971520 is 320 *
// 65536. Two scenes are listed so that a test can tell which one becomes active, and the locale
// directory is relative.
const std::u16string kMovie = u"<?xml version=\"1.0\" encoding=\"utf-16\"?>\n"
                              u"<Movie>\n"
                              u"  <Property Name=\"Platform\" Value=\"GLESPlatform\"/>\n"
                              u"  <Property Name=\"Dimensions\" Value=\"15728640, 20971520\"/>\n"
                              u"  <LibraryManager/>\n"
                              u"  <Locale><Directory Value=\".\\locales\\\"/></Locale>\n"
                              u"  <Scene><Property Name=\"Instance Name\" Value=\"first\"/></Scene>\n"
                              u"  <Scene><Property Name=\"Instance Name\" Value=\"second\"/></Scene>\n"
                              u"</Movie>\n";

// The unit's id is the key that a lookup uses, and the source text is what the lookup gives back.
const std::u16string kStrings = u"<xliff><file><body>"
                                u"<trans-unit id=\"title\"><source>Startseite</source></trans-unit>"
                                u"</body></file></xliff>";

// A movie whose library has one component character holding `count` objects,
// each with its own name and position, as page templates are.
std::u16string MovieWithTemplate(int count)
{
    // The play state and the children sit in an Object inside the character, so they belong to the
    // template and not to a scene.
    std::string xml = "<Movie><Property Name=\"Platform\" Value=\"GLESPlatform\"/>"
                      "<LibraryManager><Library><Character Type=\"ComponentClipCharacter\">"
                      "<Property Name=\"LibraryID\" Value=\"1\"/><Property Name=\"Name\" Value=\"Late\"/>"
                      "<Object><Property Name=\"Initial Play State\" Value=\"0\"/><Children>";
    // Name, x and y all depend on i, so no two objects share a value. With count 3000, object 1500
    // gets x 1500 * 65536 and y 1500, both raw fixed-point numbers.
    for (int i = 0; i < count; ++i)
        xml += "<Object Type=\"Group\"><Property Name=\"Instance Name\" Value=\"item" + std::to_string(i) +
               "\"/><Property Name=\"Position\" Value=\"" + std::to_string(i * 65536) + ", " +
               std::to_string(count - i) + ", 0\"/></Object>";
    xml += "</Children></Object></Character></Library></LibraryManager>"
           "<Scene><Property Name=\"Instance Name\" Value=\"only\"/></Scene></Movie>";
    // Widening char by char is enough here because the text is plain ASCII.
    return std::u16string(xml.begin(), xml.end());
}

class XmlMovieTest : public ::testing::Test {
protected:
    // Stores a document as UTF-16LE under the test folder and returns the path in the form that
    // Load takes. Missing parent directories are created first, because opening the stream would
    // not create them.
    std::u16string Write(const std::string &relative, const std::u16string &xml)
    {
        const std::filesystem::path host(folder.HostPath(relative));
        std::filesystem::create_directories(host.parent_path());
        const std::string bytes = testsupport::Utf16Le(xml);
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a test loads the file.
        std::ofstream(host, std::ios::binary) << bytes;
        std::u16string path = folder.EnginePath(std::u16string(relative.begin(), relative.end()));
        for (char16_t &unit : path)
            if (unit == u'/')
                unit = u'\\';
        return path;
    }

    // Declared before the movie, so the movie is released first, while the folder object still
    // exists.
    MovieDocumentFolder folder;
    boost::intrusive_ptr<tavra::Movie> movie{new tavra::Movie};
};

TEST_F(XmlMovieTest, LoadsScenesPropertiesAndLocaleFromXml)
{
    const std::u16string path = Write("home.tvx", kMovie);
    // The path is built from the document's locale directory, the language code, the movie's base
    // name and the code again. A change to any of these parts makes the lookup miss the file.
    Write("locales/de-de/home.de-de.xml", kStrings);
    ASSERT_TRUE(movie->Load(path.c_str(), u"de-de"));

    ASSERT_NE(movie->GetPlatform(), nullptr);
    // Raw() exposes the fixed-point value, so 240 has to be shifted up by 16 bits to match the
    // 15728640 in the document.
    EXPECT_EQ(movie->GetDimensions().Get().width.Raw(), 240 << 16);
    ASSERT_EQ(movie->GetScenes()->GetCount(), 2);
    ASSERT_NE(movie->GetActiveScene(), nullptr);
    EXPECT_EQ(movie->GetActiveScene()->GetInstanceName(), BString(u"first"));

    EXPECT_EQ(movie->GetLocale()->GetCode(), BString(u"de-de"));
    // The double brackets mark a key inside a text; the whole marker is replaced by the string
    // found for it.
    EXPECT_EQ(movie->GetLocale()->ProcessString(u"[[title]]"), BString(u"Startseite"));
}

TEST_F(XmlMovieTest, MissingLanguageFileDoesNotFailTheLoad)
{
    const std::u16string path = Write("home.tvx", kMovie);
    ASSERT_TRUE(movie->Load(path.c_str(), u"fr-fr"));
    // With no strings loaded, a lookup falls back to the key itself.
    EXPECT_EQ(movie->GetLocale()->GetString(u"title"), BString(u"title"));
}

TEST_F(XmlMovieTest, ReaderIsChosenByThePath)
{
    struct Case {
        std::string file;
        bool loads;
    };
    // The content is the same in all cases, so the path alone decides the result. The second case
    // shows that .tvx need not stand at the end of the name.
    const Case cases[] = {
        {"plain.tvx", true},
        {"inside.tvx.bak", true},
        {"other.xml", false},
        {"binary.tavra.tvx", false}, // the binary reader is asked first and refuses the text
    };
    for (const Case &c : cases) {
        // A new movie for each case keeps an earlier load from influencing the next result.
        boost::intrusive_ptr<tavra::Movie> m(new tavra::Movie);
        EXPECT_EQ(m->Load(Write(c.file, kMovie).c_str(), u"en-us"), c.loads) << c.file;
    }
    // The Scene element is not closed, so the path selects the XML reader but the parse fails. The
    // movie must then be left without an active scene.
    const std::u16string broken = Write("broken.tvx", u"<Movie><Scene></Movie>");
    EXPECT_FALSE(movie->Load(broken.c_str(), u"en-us"));
    EXPECT_EQ(movie->GetActiveScene(), nullptr);
}

TEST_F(XmlMovieTest, KeptTemplatesCostLessThanTheirDocumentAndStillInstantiateLate)
{
    const int kSmall = 1, kLarge = 3000;
    const std::u16string small = Write("small.tvx", MovieWithTemplate(kSmall));
    const std::u16string large = Write("large.tvx", MovieWithTemplate(kLarge));
    const auto fileBytes = [&](const std::string &name) { return std::filesystem::file_size(folder.HostPath(name)); };
    if (!testsupport::FastHeapLiveBytes())
        GTEST_SKIP() << "the process allocator's figures are not kept in this build";
    // What a movie load holds beyond its document (its platform, one-time caches)
    // is taken out by comparing two movies that differ in their template only.
    auto held = [](const std::u16string &path, boost::intrusive_ptr<tavra::Movie> &kept) {
        // The count is taken before the movie is created, so the result includes the movie object.
        // The caller's pointer keeps the movie alive; otherwise its memory would be freed again
        // before the second reading.
        const size_t before = *testsupport::FastHeapLiveBytes();
        kept = new tavra::Movie;
        EXPECT_TRUE(kept->Load(path.c_str(), u"en-us"));
        return *testsupport::FastHeapLiveBytes() - before;
    };
    boost::intrusive_ptr<tavra::Movie> warm, smallMovie, largeMovie;
    // This first load fills the one-time caches, which would otherwise be charged to smallMovie
    // and distort the difference.
    held(small, warm);
    const size_t smallHeld = held(small, smallMovie);
    const size_t largeHeld = held(large, largeMovie);
    // Both figures are unsigned, so this must hold before they are subtracted below; a smaller
    // largeHeld would wrap to a huge number.
    ASSERT_GT(largeHeld, smallHeld);
    // The parser's tree is several times its text; what is kept of it must be less
    // than the text itself.
    EXPECT_LT(largeHeld - smallHeld, fileBytes("large.tvx") - fileBytes("small.tvx"))
        << "bytes held for the larger template: " << largeHeld - smallHeld;

    // The template is instantiated long after the load, whole.
    tavra::Library *library = tavra::LibraryManager::Of(largeMovie.get())->GetLibrary(largeMovie.get(), false);
    ASSERT_NE(library, nullptr);
    ASSERT_EQ(library->GetCharacters().size(), 1u);
    // The cast is unchecked and relies on the Type that MovieWithTemplate gives its single
    // character.
    auto *character = static_cast<tavra::ComponentClipCharacter *>(library->GetCharacters()[0].get());
    std::unique_ptr<tavra::ComponentClip> clip(character->CreateInstance(false, false));
    ASSERT_NE(clip, nullptr);
    ASSERT_EQ(clip->GetNodes().size(), size_t(kLarge));
    // Samples the first, middle and last objects: 0, 1500 and 2999. Their raw y values are 3000,
    // 1500 and 1, so a shifted or truncated list would show up.
    for (int i : {0, kLarge / 2, kLarge - 1}) {
        tavra::Node *node = clip->GetNodes()[size_t(i)];
        const std::string name = "item" + std::to_string(i);
        EXPECT_EQ(node->GetInstanceName(), BString(std::u16string(name.begin(), name.end())));
        EXPECT_EQ(node->GetPosition().Get().x.Raw(), i * 65536);
        EXPECT_EQ(node->GetPosition().Get().y.Raw(), kLarge - i);
    }
}

} // namespace
