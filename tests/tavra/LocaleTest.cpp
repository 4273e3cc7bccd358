/*
 * Exercises text lookup and [[key]] replacement in a locale, then the loading of its strings from
 * language files on disk. Text is sought in the locale's own table, then in linked languages and
 * locales in the order they were linked, and at last the key itself is the answer. Load takes the
 * folder from the movie document and remembers the movie path, so Set can later switch language
 * with the code alone. The loading tests write real UTF-16 files into a temporary movie folder,
 * and these must exist before Load or Set is called.
 */
#include "tavra/include/Locale.h"

#include "tavra/include/Language.h"
#include "tavra/include/NameHash.h"
#include "tavra/src/XmlDeserializer.h"
#include "tests/support/MovieDocumentFolder.h"
#include "tests/support/Utf16File.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace tavra;
using Bstrlib::BString;
using testsupport::MovieDocumentFolder;

namespace {

// Keys and texts go into the markup unescaped, so callers must pass none that contain &, < or
// quotation marks.
std::u16string Xliff(std::initializer_list<std::pair<std::u16string, std::u16string>> entries)
{
    std::u16string body;
    for (const auto &[key, text] : entries)
        body += u"<trans-unit id=\"" + key + u"\"><source>" + text + u"</source></trans-unit>";
    return u"<xliff><file><body>" + body + u"</body></file></xliff>";
}

class LocaleTest : public ::testing::Test {
protected:
    // Writes a UTF-16 file below the folder (relative uses "/"), making its folders.
    void Write(const std::string &relative, const std::u16string &xml)
    {
        const std::filesystem::path host(folder.HostPath(relative));
        // An ofstream does not create missing folders, so without this the write would quietly
        // produce no file.
        std::filesystem::create_directories(host.parent_path());
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete when Write returns. Binary mode keeps the UTF-16 bytes from being altered by
        // newline translation.
        std::ofstream(host, std::ios::binary) << testsupport::Utf16Le(xml);
    }

    MovieDocumentFolder folder;
    Locale locale;
};

TEST_F(LocaleTest, ProcessStringReplacesBracketedKeys)
{
    locale.AddString(u"points", u"10");
    locale.AddString(u"name", u"Ann");
    locale.AddString(u"greeting", u"Hello [[name]]");
    struct Case {
        const char16_t *text;
        const char16_t *result;
    };
    // A key runs from the first opening pair to the next closing pair, so "[[a[[points]]" looks up
    // "a[[points", finds nothing and leaves that key without its brackets. Replaced text is
    // scanned again: greeting gives "Hello [[name]]", which then becomes "Hello Ann".
    const Case cases[] = {
        {u"Score: [[points]]", u"Score: 10"},
        {u"Score: [[missing]]", u"Score: missing"},
        {u"[[name]] has [[points]]", u"Ann has 10"},
        {u"[[greeting]]!", u"Hello Ann!"},
        {u"open [[points and no close", u"open [[points and no close"},
        {u"close ]] before [[points]]", u"close ]] before 10"},
        {u"[[]]", u""},
        {u"[[a[[points]]", u"a[[points"},
        {u"no keys", u"no keys"},
        {u"", u""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(locale.ProcessString(c.text), BString(c.result)) << std::u16string(c.text).size();
}

TEST_F(LocaleTest, ProcessStringStopsOnKeysThatExpandIntoThemselves)
{
    locale.AddString(u"loop", u"again [[loop]]");
    locale.AddString(u"ping", u"[[pong]]");
    locale.AddString(u"pong", u"[[ping]]");
    const BString looped = locale.ProcessString(u"[[loop]]");
    // Each pass puts one more "again " before the key, so two of them at the start prove that the
    // replacement was repeated before it stopped.
    EXPECT_EQ(looped.find(u"again again "), 0);
    EXPECT_NE(looped.find(u"[[loop]]"), -1) << "stopped with the key still in place";
    // ping and pong turn into each other without growing. Whichever pass is the last, the text
    // starts with "x [[p", so the test does not depend on the limit.
    EXPECT_EQ(locale.ProcessString(u"x [[ping]]").find(u"x [[p"), 0);
}

TEST_F(LocaleTest, StringsComeFromTheOwnTableThenLinksInOrderThenTheKey)
{
    auto first = std::make_shared<Language>();
    auto second = std::make_shared<Language>();
    first->SetString(u"shared", u"first");
    second->SetString(u"shared", u"second");
    second->SetString(u"only", u"second only");
    EXPECT_TRUE(locale.Link(first));
    EXPECT_TRUE(locale.Link(second));
    // Both languages hold this key, and the one linked first wins.
    EXPECT_EQ(locale.GetString(u"shared"), BString(u"first"));
    EXPECT_EQ(locale.GetString(u"only"), BString(u"second only"));
    EXPECT_EQ(locale.GetString(u"nowhere"), BString(u"nowhere"));
    // The own table goes before the links, so this hides the text of both languages without
    // changing them.
    EXPECT_TRUE(locale.AddString(u"shared", u"own"));
    EXPECT_EQ(locale.GetString(u"shared"), BString(u"own"));
    EXPECT_TRUE(locale.AddString(u"shared", u"own again")) << "replaces";
    EXPECT_EQ(locale.GetString(u"shared"), BString(u"own again"));

    // An empty key is refused when adding, and looking it up returns the key, which is empty too.
    EXPECT_FALSE(locale.AddString(u"", u"x"));
    EXPECT_EQ(locale.GetString(u""), BString(u""));

    locale.Clear();
    EXPECT_EQ(locale.GetString(u"shared"), BString(u"shared")) << "own table emptied and links dropped";
    EXPECT_EQ(locale.GetString(u"only"), BString(u"only"));
}

TEST_F(LocaleTest, LinksAreWeakAndUnique)
{
    auto language = std::make_shared<Language>();
    language->SetString(u"k", u"linked");
    EXPECT_TRUE(locale.Link(language));
    EXPECT_TRUE(locale.Link(language));
    std::weak_ptr<Language> watch = language;
    // The text is changed after linking, so a copy taken by Link would still answer "linked".
    language->SetString(u"k", u"changed");
    EXPECT_EQ(locale.GetString(u"k"), BString(u"changed")) << "linked, not copied";
    // This drops the last strong reference. The lookup must then pass over the expired link and
    // fall back to the key.
    language.reset();
    EXPECT_TRUE(watch.expired()) << "the locale does not keep the language alive";
    EXPECT_EQ(locale.GetString(u"k"), BString(u"k"));

    Locale other;
    other.AddString(u"lib", u"library text");
    EXPECT_TRUE(locale.Link(&other));
    EXPECT_TRUE(locale.Link(&other));
    EXPECT_EQ(locale.GetString(u"lib"), BString(u"library text"));
    EXPECT_FALSE(locale.Link(static_cast<Locale *>(nullptr)));

    // Copies share the own table.
    Locale copy = other;
    copy.AddString(u"lib", u"through the copy");
    EXPECT_EQ(other.GetString(u"lib"), BString(u"through the copy"));
}

TEST_F(LocaleTest, LanguagePaths)
{
    BString path;
    ASSERT_TRUE(locale.GetLanguagePath(u"en-us", u"\\Movies\\home.tavra", path));
    // The path is the movie's folder, the directory setting, the code as a folder, then the
    // movie's name with the code before ".xml". With the default setting that joins "\Movies\",
    // ".\locales\", "en-us\" and "home.en-us.xml".
    EXPECT_EQ(path, BString(u"\\Movies\\.\\locales\\en-us\\home.en-us.xml"));
    EXPECT_FALSE(locale.GetLanguagePath(nullptr, u"\\Movies\\home.tavra", path));
    EXPECT_FALSE(locale.GetLanguagePath(u"en-us", nullptr, path));

    // The closing backslash belongs to the setting: it is returned as given and appears once in
    // the path below.
    locale.SetDirectory(u"lang\\");
    EXPECT_EQ(locale.GetDirectory(), BString(u"lang\\"));
    ASSERT_TRUE(locale.GetLanguagePath(u"de-de", u"C:\\a\\b.tvx", path));
    EXPECT_EQ(path, BString(u"C:\\a\\lang\\de-de\\b.de-de.xml"));
}

TEST_F(LocaleTest, LoadReadsTheFolderFromTheMovieAndTheLanguageFile)
{
    Write("movie.tvx", u"<Movie><Locale><Directory Value=\"strings\\\"/></Locale></Movie>");
    Write("strings/en-us/movie.en-us.xml", Xliff({{u"title", u"Home"}}));
    Write("strings/de-de/movie.de-de.xml", Xliff({{u"title", u"Start"}}));
    Write("strings/en-us/extra.en-us.xml", Xliff({{u"more", u"More"}}));
    const std::u16string moviePath = folder.EnginePath(u"movie.tvx");
    XmlDeserializer document;
    ASSERT_TRUE(document.Load(moviePath.c_str()));
    IDeserializerNode::Ptr movie;
    ASSERT_TRUE(document.GetChild(NameHash(u"Movie"), movie));

    ASSERT_TRUE(locale.Load(movie, u"en-us", moviePath.c_str()));
    EXPECT_EQ(locale.GetDirectory(), BString(u"strings\\"));
    EXPECT_EQ(locale.GetCode(), BString(u"en-us"));
    EXPECT_EQ(locale.ProcessString(u"[[title]]"), BString(u"Home"));
    // With null the name comes from the movie path given to Load. A name such as "extra" takes its
    // place while the folder and the code stay the same.
    EXPECT_EQ(locale.GetLanguagePath(nullptr), BString(folder.EnginePath(u"strings\\en-us\\movie.en-us.xml")));
    EXPECT_EQ(locale.GetLanguagePath(u"extra"), BString(folder.EnginePath(u"strings\\en-us\\extra.en-us.xml")));

    // The local variable has to hold the language for the rest of the test, because the link alone
    // does not keep it alive.
    auto extra = Language::Create(locale.GetLanguagePath(u"extra"));
    locale.Link(extra);
    EXPECT_EQ(locale.GetString(u"more"), BString(u"More"));

    // Only the code is passed, so the directory and movie path must still be known from Load.
    ASSERT_TRUE(locale.Set(u"de-de"));
    EXPECT_EQ(locale.GetString(u"title"), BString(u"Start"));
    // A failed switch still takes effect: the code becomes fr-fr and the German strings are gone,
    // so title falls back to its key.
    EXPECT_FALSE(locale.Set(u"fr-fr")) << "no file for that code";
    EXPECT_EQ(locale.GetCode(), BString(u"fr-fr"));
    EXPECT_EQ(locale.GetString(u"title"), BString(u"title"));
    EXPECT_EQ(locale.GetString(u"more"), BString(u"More")) << "links survive a switch";
    EXPECT_FALSE(locale.Set(nullptr));
}

TEST_F(LocaleTest, LoadWithoutTheLocaleFolderLoadsNothing)
{
    Write("bare.tvx", u"<Movie><Locale><Directory/></Locale></Movie>");
    // This file lies where the default directory would lead, so the failure below comes from the
    // Directory element without a value and not from an absent file.
    Write("locales/en-us/bare.en-us.xml", Xliff({{u"title", u"Home"}}));
    const std::u16string moviePath = folder.EnginePath(u"bare.tvx");
    XmlDeserializer document;
    ASSERT_TRUE(document.Load(moviePath.c_str()));
    IDeserializerNode::Ptr movie;
    ASSERT_TRUE(document.GetChild(NameHash(u"Movie"), movie));

    EXPECT_FALSE(locale.Load(movie, u"en-us", moviePath.c_str()));
    EXPECT_EQ(locale.GetDirectory(), BString(u".\\locales\\"));
    EXPECT_EQ(locale.GetString(u"title"), BString(u"title"));
    EXPECT_EQ(locale.GetCode(), BString(u"en-us")) << "the code and path are kept";
    EXPECT_FALSE(locale.Load(movie, nullptr, moviePath.c_str()));
    EXPECT_FALSE(locale.Load(movie, u"en-us", nullptr));
}

} // namespace
