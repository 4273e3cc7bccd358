/*
 * Checks loading a string table from XLIFF text and looking strings up by id. Each test writes
 * UTF-16 files into the fixture's folder, loads them by engine path and compares lookups or entry
 * counts. The cases cover repeated, missing and blank parts, failed loads that must leave the
 * table empty, and the creation helper's treatment of unreadable files and null paths. Debug
 * traces go to a global vector that the fixture clears and connects before each test and
 * disconnects afterwards.
 */
#include "tavra/include/Language.h"

#include "tavra/include/Debug.h"
#include "tests/support/MovieDocumentFolder.h"
#include "tests/support/TraceCollector.h"
#include "tests/support/Utf16File.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace tavra;
using testsupport::MovieDocumentFolder;

namespace {

using testsupport::CollectTrace;
using testsupport::g_traces;



class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_traces.clear();
        Debug::OnTrace.Connect(&CollectTrace);
    }
    void TearDown() override { Debug::OnTrace.Disconnect(&CollectTrace); }

    // Writes the text as a marked UTF-16 file and answers its engine path.
    std::u16string Write(const std::string &name, const std::u16string &xml)
    {
        // The text is encoded by hand, so the file holds two-byte units whatever the host's own
        // wide character size is.
        const std::string bytes = testsupport::Utf16Le(xml);
        // Binary mode prevents newline translation, which would shift the two-byte units. The
        // stream is a temporary, so the file is flushed and closed by the end of this statement,
        // before the path is handed out.
        std::ofstream(folder.HostPath(name), std::ios::binary) << bytes;
        // Each char is widened on its own, so file names have to be plain ASCII.
        return folder.EnginePath(std::u16string(name.begin(), name.end()));
    }

    // Supplies the xliff, file and body levels the loader expects, so a test only has to spell out
    // its units.
    static std::u16string Body(const std::u16string &units)
    {
        return u"<?xml version=\"1.0\" encoding=\"utf-16\"?><xliff version=\"1.2\"><file original=\"m\"><header/><body>" +
               units + u"</body></file></xliff>";
    }

    static Bstrlib::BString Text(const Language &language, const char16_t *key)
    {
        // The marker separates a missing key from an empty string: a lookup that finds nothing
        // leaves the text alone and returns the marker, while a blank source returns an empty
        // string.
        Bstrlib::BString text(u"<none>");
        language.GetString(key, text);
        return text;
    }

    MovieDocumentFolder folder;
};

TEST_F(LanguageTest, LoadsTransUnitsByIdWithTheLastOfAnIdWinning)
{
    // The non-ASCII letters are picked for their low bytes: U+4E3C ends in 3C, the code of '<',
    // and U+0120 ends in 20, a space. A reader that treated the text as single bytes would see
    // markup there.
    const std::u16string path = Write("l.xml", Body(u"<trans-unit id=\"points\"><source>10</source><target>x</target></trans-unit>"
                                                    u"<trans-unit id=\"dup\"><source>one</source></trans-unit>"
                                                    u"<trans-unit id=\"dup\"><source>two</source></trans-unit>"
                                                    u"<trans-unit id=\"nosource\"><target>x</target></trans-unit>"
                                                    u"<trans-unit><source>without id</source></trans-unit>"
                                                    u"<trans-unit id=\"blank\"><source/></trans-unit>"
                                                    u"<note id=\"other\"><source>ignored</source></note>"
                                                    u"<trans-unit id=\"\u4E3C&lt;\"><source>\u4E3C &amp; \u0120</source></trans-unit>"));
    Language language;
    ASSERT_TRUE(language.Load(path.c_str()));
    EXPECT_EQ(Text(language, u"points"), Bstrlib::BString(u"10"));
    EXPECT_EQ(Text(language, u"dup"), Bstrlib::BString(u"two"));
    EXPECT_EQ(Text(language, u"nosource"), Bstrlib::BString(u"<none>"));
    EXPECT_EQ(Text(language, u""), Bstrlib::BString(u"without id"));
    EXPECT_EQ(Text(language, u"blank"), Bstrlib::BString(u""));
    EXPECT_EQ(Text(language, u"other"), Bstrlib::BString(u"<none>"));
    EXPECT_EQ(Text(language, u"\u4E3C<"), Bstrlib::BString(u"\u4E3C & \u0120"));
    EXPECT_EQ(Text(language, u"Points"), Bstrlib::BString(u"<none>")) << "keys are case-sensitive";
    // The five entries are points, dup, the empty id, blank and the escaped one. The unit without
    // a source and the note element add nothing, and the repeated id counts once.
    EXPECT_EQ(language.GetCount(), 5u);
}

TEST_F(LanguageTest, FailedLoadLeavesTheTableEmpty)
{
    const std::u16string good = Write("good.xml", Body(u"<trans-unit id=\"k\"><source>v</source></trans-unit>"));
    struct Case {
        const char *what;
        std::u16string path;
        bool loads;
    };
    const Case cases[] = {
        {"missing file", folder.EnginePath(u"missing.xml"), false},
        {"malformed", Write("bad.xml", u"<xliff><file><body></file></xliff>"), false},
        {"no body", Write("nobody.xml", u"<xliff><file/></xliff>"), false},
        {"body under another root", Write("root.xml", u"<doc><file><body/></file></doc>"), false},
        {"empty body", Write("empty.xml", Body(u"")), true},
    };
    for (const Case &c : cases) {
        Language language;
        // Loading a good file first gives the table one entry, so the zero count below proves that
        // the old content is dropped both when a load fails and when the body is empty.
        ASSERT_TRUE(language.Load(good.c_str()));
        EXPECT_EQ(language.Load(c.path.c_str()), c.loads) << c.what;
        EXPECT_EQ(language.GetCount(), 0u) << c.what;
    }
    Language language;
    EXPECT_FALSE(language.Load(nullptr));
}

TEST_F(LanguageTest, CreateLoadsAndRefusesANullPath)
{
    // The path string is a temporary that lives until the end of this statement, so its pointer is
    // valid during Create but not afterwards.
    const auto language = Language::Create(Write("c.xml", Body(u"<trans-unit id=\"k\"><source>v</source></trans-unit>")).c_str());
    ASSERT_TRUE(language);
    EXPECT_EQ(Text(*language, u"k"), Bstrlib::BString(u"v"));

    const auto unreadable = Language::Create(folder.EnginePath(u"missing.xml").c_str());
    ASSERT_TRUE(unreadable) << "an unreadable file gives an empty language";
    EXPECT_EQ(unreadable->GetCount(), 0u);

    // Traces from the earlier calls are discarded so that the count below belongs to the null path
    // alone.
    g_traces.clear();
    EXPECT_FALSE(Language::Create(nullptr));
    ASSERT_EQ(g_traces.size(), 1u);
    EXPECT_NE(g_traces[0].find(u"ASSERT FAIL! [DISABLE ASSERTS BEFORE SHIP] - wszPath in "), std::u16string::npos)
        << std::string(g_traces[0].begin(), g_traces[0].end());
}

} // namespace
