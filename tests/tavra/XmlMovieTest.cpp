// Movies from XML documents: the reader chosen by the path, and the movie's locale.
#include "tavra/include/Movie.h"

#include "tavra/include/MovieClip.h"
#include "tavra/include/Scene.h"
#include "tests/support/MovieDocumentFolder.h"
#include "tests/support/Utf16File.h"

#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <filesystem>
#include <fstream>
#include <string>

using Bstrlib::BString;
using testsupport::MovieDocumentFolder;

namespace {

const std::u16string kMovie = u"<?xml version=\"1.0\" encoding=\"utf-16\"?>\n"
                              u"<Movie>\n"
                              u"  <Property Name=\"Platform\" Value=\"GLESPlatform\"/>\n"
                              u"  <Property Name=\"Dimensions\" Value=\"15728640, 20971520\"/>\n"
                              u"  <LibraryManager/>\n"
                              u"  <Locale><Directory Value=\".\\locales\\\"/></Locale>\n"
                              u"  <Scene><Property Name=\"Instance Name\" Value=\"first\"/></Scene>\n"
                              u"  <Scene><Property Name=\"Instance Name\" Value=\"second\"/></Scene>\n"
                              u"</Movie>\n";

const std::u16string kStrings = u"<xliff><file><body>"
                                u"<trans-unit id=\"title\"><source>Startseite</source></trans-unit>"
                                u"</body></file></xliff>";

class XmlMovieTest : public ::testing::Test {
protected:
    std::u16string Write(const std::string &relative, const std::u16string &xml)
    {
        const std::filesystem::path host(folder.HostPath(relative));
        std::filesystem::create_directories(host.parent_path());
        const std::string bytes = testsupport::Utf16Le(xml);
        std::ofstream(host, std::ios::binary) << bytes;
        std::u16string path = folder.EnginePath(std::u16string(relative.begin(), relative.end()));
        for (char16_t &unit : path)
            if (unit == u'/')
                unit = u'\\';
        return path;
    }

    MovieDocumentFolder folder;
    boost::intrusive_ptr<tavra::Movie> movie{new tavra::Movie};
};

TEST_F(XmlMovieTest, LoadsScenesPropertiesAndLocaleFromXml)
{
    const std::u16string path = Write("home.tvx", kMovie);
    Write("locales/de-de/home.de-de.xml", kStrings);
    ASSERT_TRUE(movie->Load(path.c_str(), u"de-de"));

    ASSERT_NE(movie->GetPlatform(), nullptr);
    EXPECT_EQ(movie->GetDimensions().Get().width.Raw(), 240 << 16);
    ASSERT_EQ(movie->GetScenes()->GetCount(), 2);
    ASSERT_NE(movie->GetActiveScene(), nullptr);
    EXPECT_EQ(movie->GetActiveScene()->GetInstanceName(), BString(u"first"));

    EXPECT_EQ(movie->GetLocale()->GetCode(), BString(u"de-de"));
    EXPECT_EQ(movie->GetLocale()->ProcessString(u"[[title]]"), BString(u"Startseite"));
}

TEST_F(XmlMovieTest, MissingLanguageFileDoesNotFailTheLoad)
{
    const std::u16string path = Write("home.tvx", kMovie);
    ASSERT_TRUE(movie->Load(path.c_str(), u"fr-fr"));
    EXPECT_EQ(movie->GetLocale()->GetString(u"title"), BString(u"title"));
}

TEST_F(XmlMovieTest, ReaderIsChosenByThePath)
{
    struct Case {
        std::string file;
        bool loads;
    };
    const Case cases[] = {
        {"plain.tvx", true},
        {"inside.tvx.bak", true},
        {"other.xml", false},
        {"binary.tavra.tvx", false}, // the binary reader is asked first and refuses the text
    };
    for (const Case &c : cases) {
        boost::intrusive_ptr<tavra::Movie> m(new tavra::Movie);
        EXPECT_EQ(m->Load(Write(c.file, kMovie).c_str(), u"en-us"), c.loads) << c.file;
    }
    const std::u16string broken = Write("broken.tvx", u"<Movie><Scene></Movie>");
    EXPECT_FALSE(movie->Load(broken.c_str(), u"en-us"));
    EXPECT_EQ(movie->GetActiveScene(), nullptr);
}

} // namespace
