// Parsing, printing, path surgery, resolution and comparison of locations.
#include "tavra/include/URL.h"
#include "tavra/include/WebURL.h"

#include "platform/fs/CePath.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>

using lodrin::URL;
using lodrin::URLParts;
using lodrin::URLRelationships;
using lodrin::URLType;
using lodrin::WebURL;

namespace {

std::u16string S(const Bstrlib::BString &text)
{
    return std::u16string(text.view());
}

std::map<std::u16string, std::u16string> Params(const URL &url)
{
    std::map<std::u16string, std::u16string> out;
    for (const auto &[name, value] : url.GetParameters().GetMap())
        out[S(name)] = S(value);
    return out;
}

struct ParseCase {
    std::u16string text;
    URLType type;
    std::u16string path;
    std::u16string custom;
};

class URLParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(URLParseTest, FindsTypePathAndScheme)
{
    const ParseCase &c = GetParam();
    const URL url(c.text);
    EXPECT_EQ(url.GetType(), c.type);
    EXPECT_EQ(S(url.GetPath()), c.path);
    EXPECT_EQ(S(url.GetCustomProtocolName()), c.custom);
}

INSTANTIATE_TEST_SUITE_P(
    Detection, URLParseTest,
    ::testing::Values(ParseCase{u"http://host/p/q.htm", URLType::Http, u"host/p/q.htm", u""},
                      ParseCase{u"https://host/p", URLType::Https, u"host/p", u""},
                      ParseCase{u"file://\\a\\b.txt", URLType::File, u"\\a\\b.txt", u""},
                      ParseCase{u"\\Windows\\Trelin\\Home.tavra", URLType::File, u"\\Windows\\Trelin\\Home.tavra", u""},
                      ParseCase{u"/a/b", URLType::File, u"/a/b", u""},
                      ParseCase{u"Trelin://Home/Page.htm", URLType::Custom, u"Home/Page.htm", u"Trelin://"},
                      ParseCase{u"a\\b.htm", URLType::Relative, u"a\\b.htm", u""},
                      // A marker counts wherever it stands.
                      ParseCase{u"see http://x", URLType::Http, u"x", u""},
                      ParseCase{u"", URLType::Empty, u"", u""}));

TEST(URLTest, SplitsParametersAndPrintsWithAndWithoutParts)
{
    const URL url(u"http://host/p/q.htm?a=1&b=2");
    EXPECT_EQ(S(url.GetPath()), u"host/p/q.htm");
    EXPECT_EQ(Params(url), (std::map<std::u16string, std::u16string>{{u"a", u"1"}, {u"b", u"2"}}));
    EXPECT_EQ(S(url.ToString(URLParts::None)), u"http://host/p/q.htm?a=1&b=2");
    EXPECT_EQ(S(url.ToString(URLParts::All)), u"host/p/q.htm");
    EXPECT_EQ(S(url.ToString(URLParts::Parameters)), u"http://host/p/q.htm");
    EXPECT_EQ(S(url.ToString(URLParts::ProtocolPrefix)), u"host/p/q.htm?a=1&b=2");
}

TEST(URLTest, PrintsOnlyHttpAndCustomPrefixes)
{
    EXPECT_EQ(S(URL(u"Trelin://Home/Page.htm?x=1").ToString()), u"Trelin://Home/Page.htm?x=1");
    EXPECT_EQ(S(URL(u"\\a\\b.htm").ToString()), u"\\a\\b.htm");
    EXPECT_EQ(S(URL(u"https://host/p").ToString()), u"host/p");
}

TEST(URLTest, QueryPiecesWithoutEqualsAreIgnoredAndLaterOnesWin)
{
    const URL url(u"a.htm?a=1&flag&a=2&b=x=y&=v");
    EXPECT_EQ(Params(url), (std::map<std::u16string, std::u16string>{{u"", u"v"}, {u"a", u"2"}, {u"b", u"x=y"}}));
    EXPECT_EQ(S(url.GetParameter(u"missing")), u"");
}

TEST(URLTest, GivenTypeIsKept)
{
    const URL relative(u"http://host/x", URLType::Relative);
    EXPECT_EQ(relative.GetType(), URLType::Relative);
    EXPECT_EQ(S(relative.GetPath()), u"http://host/x");

    const URL file(u"http://host/x", URLType::File);
    EXPECT_EQ(file.GetType(), URLType::File);
    EXPECT_EQ(S(file.GetPath()), u"host/x");

    const URL custom(u"abc://p?q=1", URLType::Custom);
    EXPECT_EQ(S(custom.GetCustomProtocolName()), u"abc://");
    EXPECT_EQ(S(custom.ToString()), u"abc://p?q=1");
}

TEST(URLTest, CopiesAreIndependent)
{
    URL a(u"\\a\\b.htm?x=1");
    URL b(a);
    b.AddParameter(u"y", u"2");
    b.SetText(u"\\c.htm");
    EXPECT_EQ(S(a.ToString()), u"\\a\\b.htm?x=1");
    EXPECT_EQ(S(b.ToString()), u"\\c.htm?x=1&y=2");
}

TEST(URLTest, SettingEmptyTypeClearsPathAndParameters)
{
    URL url(u"\\a\\b.htm?x=1");
    url.SetType(URLType::Empty);
    EXPECT_EQ(S(url.ToString()), u"");
    EXPECT_TRUE(url.GetParameters().IsEmpty());
}

TEST(URLParametersTest, AppendKeepsExistingValuesAndPrintsInNameOrder)
{
    lodrin::URLParameters a;
    a.AddParameter(u"b", u"1");
    a.AddParameter(u"a", u"1");
    lodrin::URLParameters b;
    b.AddParameter(u"a", u"2");
    b.AddParameter(u"c", u"3");
    a.AppendParameters(b);
    EXPECT_EQ(S(a.ToString()), u"?a=1&b=1&c=3");
    a.Clear();
    EXPECT_EQ(S(a.ToString()), u"");
}

TEST(URLTest, PopRootDirectory)
{
    URL url(u"\\a\\b\\x.htm");
    EXPECT_EQ(S(url.PopRootDirectory()), u"a");
    EXPECT_EQ(S(url.GetPath()), u"b\\x.htm");
    EXPECT_EQ(url.GetType(), URLType::Relative);

    URL file(u"x.htm");
    EXPECT_EQ(S(file.PopRootDirectory()), u"");
    EXPECT_EQ(S(file.GetPath()), u"x.htm");
    EXPECT_EQ(file.GetType(), URLType::Relative);

    URL last(u"lastdir?x=1");
    EXPECT_EQ(S(last.PopRootDirectory()), u"lastdir");
    EXPECT_EQ(last.GetType(), URLType::Empty);
    EXPECT_EQ(S(last.ToString()), u"");
}

TEST(URLTest, PushRootDirectoryAndAppendToPath)
{
    URL url(u"b\\x.htm");
    url.PushRootDirectory(u"a");
    EXPECT_EQ(S(url.GetPath()), u"a/b\\x.htm");
    url.PushRootDirectory(u"");
    EXPECT_EQ(S(url.GetPath()), u"a/b\\x.htm");

    URL rooted(u"\\b.htm");
    rooted.PushRootDirectory(u"a\\");
    EXPECT_EQ(S(rooted.GetPath()), u"\\a\\b.htm");

    URL dir(u"\\a\\b\\/");
    dir.AppendToPath(u"c.htm");
    EXPECT_EQ(S(dir.GetPath()), u"\\a\\b\\c.htm");
    URL empty(u"\\", URLType::File);
    empty.AppendToPath(u"c.htm");
    EXPECT_EQ(S(empty.GetPath()), u"c.htm");
}

TEST(URLTest, MakeAbsoluteResolvesAgainstTheFolderAndAbsoluteParametersWin)
{
    const URL result = URL::MakeAbsolute(URL(u"\\dir\\page.htm?x=1"), URL(u"sub\\other.htm?x=2&y=3"));
    EXPECT_EQ(result.GetType(), URLType::File);
    EXPECT_EQ(S(result.ToString()), u"\\dir\\sub\\other.htm?x=1&y=3");

    EXPECT_EQ(S(URL::MakeAbsolute(URL(u"Trelin://page.htm"), URL(u"next.htm")).ToString()), u"Trelin://next.htm");
}

TEST(URLTest, MakeAbsoluteRejectsTheWrongKinds)
{
    const auto message = [](const URL &absolute, const URL &relative) {
        try {
            URL::MakeAbsolute(absolute, relative);
        } catch (const std::runtime_error &error) {
            return std::string(error.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(message(URL(u"\\a\\b.htm"), URL(u"\\c.htm")),
              "URL::MakeAbsolute was passed an absolute URL as the 'relative' parameter.");
    EXPECT_EQ(message(URL(u"\\a\\b.htm"), URL()),
              "URL::MakeAbsolute was passed an absolute URL as the 'relative' parameter.");
    EXPECT_EQ(message(URL(u"a\\b.htm"), URL(u"c.htm")),
              "URL::MakeAbsolute was passed a relative URL as the 'absolute' parameter.");
}

struct RelationshipCase {
    std::u16string a;
    std::u16string b;
    URLRelationships expected;
};

class URLRelationshipTest : public ::testing::TestWithParam<RelationshipCase> {};

TEST_P(URLRelationshipTest, ComparesByDirectory)
{
    const RelationshipCase &c = GetParam();
    EXPECT_EQ(URL::GetRelationship(URL(c.a), URL(c.b)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Directories, URLRelationshipTest,
    ::testing::Values(RelationshipCase{u"\\a\\b\\x.htm", u"\\a\\b\\c\\y.htm", URLRelationships::Descendant},
                      RelationshipCase{u"\\a\\b\\c\\y.htm", u"\\a\\b\\x.htm", URLRelationships::Ancestor},
                      RelationshipCase{u"\\a\\b\\x.htm", u"\\a\\c\\y.htm", URLRelationships::Peer},
                      RelationshipCase{u"\\a\\b\\c\\x.htm", u"\\a\\d\\e\\y.htm", URLRelationships::RedheadedStepChild},
                      RelationshipCase{u"\\a\\x.htm", u"\\a\\x.htm", lodrin::kSameLocation},
                      RelationshipCase{u"\\a\\x.htm", u"\\a\\y.htm", URLRelationships::Peer},
                      RelationshipCase{u"\\a\\b", u"\\a\\b\\x.htm", URLRelationships::Descendant}));

TEST(URLTest, MakeRelativeRebuildsTheWayFromOneToTheOther)
{
    EXPECT_EQ(S(URL::MakeRelative(URL(u"\\a\\b\\x.htm"), URL(u"\\a\\b\\c\\y.htm?k=v")).ToString()), u"c\\y.htm?k=v");
    EXPECT_EQ(S(URL::MakeRelative(URL(u"\\a\\b\\x.htm"), URL(u"\\a\\b\\y.htm")).ToString()), u"y.htm");
    EXPECT_EQ(S(URL::MakeRelative(URL(u"\\a\\b\\c\\x.htm"), URL(u"\\a\\y.htm")).ToString()), u"..\\..\\y.htm");
    EXPECT_EQ(S(URL::MakeRelative(URL(u"\\a\\b\\x.htm"), URL(u"\\a\\c\\y.htm")).ToString()), u"..\\c\\y.htm");

    // The result resolves back to the target.
    const URL from(u"\\a\\b\\c\\x.htm");
    const URL to(u"\\a\\d\\e\\y.htm");
    EXPECT_EQ(S(URL::MakeAbsolute(from, URL::MakeRelative(from, to)).ToString()), u"\\a\\b\\c\\..\\..\\d\\e\\y.htm");
    EXPECT_EQ(URL::MakeRelative(from, to).GetType(), URLType::Relative);
}

TEST(URLTest, MakeRelativeThrowsWhenNothingIsLeft)
{
    try {
        URL::MakeRelative(URL(u"\\a"), URL(u"\\a"));
        FAIL() << "no error";
    } catch (const std::runtime_error &error) {
        EXPECT_STREQ(error.what(), "URL::MakeRelative was passed two urls that could not be made relative");
    }
}

TEST(URLTest, CurrentModuleUrlIsTheProgramsOwnPathAndIsCached)
{
    const URL module = URL::GetCurrentModuleUrl();
    EXPECT_EQ(module.GetType(), URLType::File);
    EXPECT_EQ(S(module.GetPath()), platform::fs::ModulePath());
    const std::u16string saved = platform::fs::ModulePath();
    platform::fs::SetModulePath(u"\\Windows\\other.exe");
    EXPECT_EQ(S(URL::GetCurrentModuleUrl().GetPath()), saved);
    platform::fs::SetModulePath(saved);
}

TEST(WebURLTest, SplitsCredentialsServerPortAndPath)
{
    const WebURL url(u"http://user:secret@host:8080/p/q?z=1");
    EXPECT_EQ(url.GetType(), URLType::Http);
    EXPECT_EQ(S(url.GetUsername()), u"user");
    EXPECT_EQ(S(url.GetPassword()), u"secret");
    EXPECT_EQ(S(url.GetServer()), u"host");
    EXPECT_EQ(url.GetPort(), 8080);
    EXPECT_EQ(S(url.GetPath()), u"/p/q?z=1");
    EXPECT_EQ(S(url.GetText()), u"user:secret@host:8080/p/q");
    EXPECT_EQ(S(url.ToString()), u"http://user:secret@host:8080/p/q?z=1");
}

TEST(WebURLTest, KeepsPortEightyAndPrintsIt)
{
    const WebURL url(u"http://host/p");
    EXPECT_EQ(url.GetPort(), 80);
    EXPECT_EQ(S(url.GetText()), u"host:80/p");

    const WebURL bare(u"http://host");
    EXPECT_EQ(S(bare.GetServer()), u"host");
    EXPECT_EQ(S(bare.GetPath()), u"/");

    // A port that is not a plain number leaves the port alone.
    const WebURL odd(u"http://host:8x/p");
    EXPECT_EQ(S(odd.GetServer()), u"host");
    EXPECT_EQ(odd.GetPort(), 80);
    const WebURL huge(u"http://host:99999999999/p");
    EXPECT_EQ(huge.GetPort(), 80);
}

TEST(WebURLTest, EmptyAndRelativeTypesClearTheAuthority)
{
    WebURL url(u"http://u:p@host:81/p?a=1");
    url.SetType(URLType::Relative);
    EXPECT_EQ(S(url.GetServer()), u"");
    EXPECT_EQ(S(url.GetUsername()), u"u");
    url.SetType(URLType::Empty);
    EXPECT_EQ(url.GetPort(), 0);
    EXPECT_EQ(S(url.GetUsername()), u"");
    EXPECT_EQ(S(url.GetPassword()), u"");
    EXPECT_EQ(S(url.ToString()), u"");
}

} // namespace
