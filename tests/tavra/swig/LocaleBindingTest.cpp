// The script classes "Locale", "Language" and "shared_ptrLanguage", driven from a
// real script state with language files on disk.
#include "platform/fs/CePath.h"
#include "platform/script/Script.h"
#include "tavra/include/Language.h"
#include "tavra/include/Locale.h"
#include "tavra/include/Movie.h"
#include "tavra/include/Platform.h"
#include "tavra/include/ScriptHost.h"
#include "tavra/swig/tavraluabindings.h"
#include "foundation/SwigScriptObject.h"
#include "tests/support/MovieDocumentFolder.h"

#include "tests/support/ScriptRun.h"
#include "tests/support/Utf16File.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

namespace {

using tavra::Locale;
using testsupport::MovieDocumentFolder;

// Checks from Lua how a Locale looks up strings and how long a linked Language lives. The fixture
// opens the module, publishes its own Locale, and writes two language files whose engine paths
// become script globals. Tests create languages from those paths, link them, drop references,
// force a collection and look the keys up again; a key that no table holds comes back as itself,
// which shows that a language is gone. The last test uses a state made by ScriptHost for a movie.
// StateCloser lets a unique_ptr close the fixture's state.
struct StateCloser {
    void operator()(lua_State *L) const { platform::script::Close(L); }
};

class LocaleBindingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(luaopen_tavra(L), 1);
        // The 0 keeps the handle from owning locale, which is a member of the fixture.
        lodrin::SwigScriptObject{Locale::s_pvSwigType, &locale, 0}.SetGlobal(L, u"Locale");
        // Both language files carry the key own as well, with the text shadowed, so a lookup tells
        // whether the locale's own table is searched first.
        ASSERT_TRUE(locale.AddString(u"own", u"from the locale"));
        // The globals hold file paths, not texts: in the tests a bare greeting is the path for
        // Language_Create, and a quoted 'greeting' is the key to look up.
        SetString("greeting", WriteLanguage("greeting.xml", u"greeting", u"hello"));
        SetString("farewell", WriteLanguage("farewell.xml", u"farewell", u"bye"));
    }

    // A marked UTF-16 language file with one entry; answers its engine path.
    std::u16string WriteLanguage(const std::string &name, const std::u16string &key, const std::u16string &text)
    {
        // Key and text go into the XML unescaped, so callers must pass none of its markup
        // characters.
        const std::u16string xml = u"<?xml version=\"1.0\" encoding=\"utf-16\"?><xliff version=\"1.2\"><file original=\"m\"><body>"
                                   u"<trans-unit id=\"" + key + u"\"><source>" + text + u"</source></trans-unit>"
                                   u"<trans-unit id=\"own\"><source>shadowed</source></trans-unit></body></file></xliff>";
        const std::string bytes = testsupport::Utf16Le(xml);
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before its path is handed out.
        std::ofstream(folder.HostPath(name), std::ios::binary) << bytes;
        // Widens the name char by char, which is right for ASCII names only.
        return folder.EnginePath(std::u16string(name.begin(), name.end()));
    }

    void SetString(const char *name, const std::u16string &value)
    {
        platform::script::PushString(L, value);
        lua_setglobal(L, name);
    }

    // "" on success, else the error text ("<nil>" for a nil error value).
    std::string Run(const std::string &code)
    {
        return testsupport::RunChunk(L, code);
    }

    // The expression's value as text ("<nil>", "<boolean true>" for non-strings).
    std::string Eval(const std::string &expression)
    {
        // The value stays in the global result until the next Eval. An object left there would
        // still be referenced during Collect.
        const std::string error = Run("result = " + expression);
        if (!error.empty())
            return "error: " + error;
        lua_getglobal(L, "result");
        std::string out;
        // lua_isstring would also accept numbers; testing the type keeps them apart, so a number
        // comes out as <number>. Booleans come out as <true> or <false>.
        if (lua_type(L, -1) == LUA_TSTRING)
            out = lua_tostring(L, -1);
        else if (lua_isboolean(L, -1))
            out = lua_toboolean(L, -1) ? "<true>" : "<false>";
        else
            out = "<" + std::string(luaL_typename(L, -1)) + ">";
        // Empties the whole stack, so a caller must not keep values on it across an Eval.
        lua_settop(L, 0);
        return out;
    }

    // Twice: a value released by a finaliser goes in the next cycle.
    void Collect()
    {
        lua_gc(L, LUA_GCCOLLECT, 0);
        lua_gc(L, LUA_GCCOLLECT, 0);
    }

    MovieDocumentFolder folder;
    Locale locale;
    // Declared after locale and therefore destroyed before it: the state closes, and its
    // finalisers run, while the published locale still exists. L must follow because it is
    // initialised from state.
    std::unique_ptr<lua_State, StateCloser> state{platform::script::NewState()};
    lua_State *L = state.get();
};

TEST_F(LocaleBindingTest, LinkedLanguageAnswersUntilItsLastHolderIsCollected)
{
    EXPECT_EQ(Eval("swig_type(Locale)"), "tavra::Locale *");
    EXPECT_EQ(Eval("Locale:GetString('greeting')"), "greeting") << "no table has the key";

    // Makes two script holders of one language, a and its copy b. c is only the boolean that Link
    // returned.
    ASSERT_EQ(Run("a = Language_Create(greeting); b = shared_ptrLanguage(a); c = Locale:Link(a)"), "");
    EXPECT_EQ(Eval("c"), "<true>");
    EXPECT_EQ(Eval("swig_type(a)"), "boost::shared_ptr<tavra::Language> *");
    EXPECT_EQ(Eval("swig_type(a:__deref__())"), "tavra::Language *");
    EXPECT_EQ(Eval("Locale:GetString('greeting')"), "hello");
    EXPECT_EQ(Eval("Locale:GetString('own')"), "from the locale") << "the locale's own table comes first";

    ASSERT_EQ(Run("a = nil; c = nil"), "");
    Collect();
    EXPECT_EQ(Eval("Locale:GetString('greeting')"), "hello") << "the copy still holds a use";

    // b was the last holder. The key coming back as itself shows that linking does not keep a
    // language alive.
    ASSERT_EQ(Run("b = nil"), "");
    Collect();
    EXPECT_EQ(Eval("Locale:GetString('greeting')"), "greeting");
}

TEST_F(LocaleBindingTest, LanguagesAreSearchedInLinkOrderAndLinkedOnce)
{
    // f is made by calling Create on g through its shared pointer. Both globals stay set, so
    // neither language can be collected before the lookups.
    ASSERT_EQ(Run("g = Language_Create(greeting); f = g:Create(farewell)\n"
                  "Locale:Link(f); Locale:Link(g); Locale:Link(f)"),
              "");
    EXPECT_EQ(Eval("Locale:GetString('greeting')"), "hello");
    EXPECT_EQ(Eval("Locale:GetString('farewell')"), "bye");
    // nil is accepted as a language, whereas a number or an object of another class is refused by
    // its argument place.
    EXPECT_EQ(Eval("Locale:Link(nil)"), "<true>");
    EXPECT_EQ(Eval("Locale:Link(5)"), "error: Invalid argument 2");
    EXPECT_EQ(Eval("Locale:Link(Locale)"), "error: Invalid argument 2");
}

TEST_F(LocaleBindingTest, SharedPointerConstructorForms)
{
    struct Case {
        const char *expression;
        const char *expected;
    };
    // No argument and nil both give an empty pointer, whose __deref__ is nil. A path to a missing
    // file still gives a Language object. Its backslashes pass two escapes: four in this source
    // are two in the Lua text and one in the path.
    const Case cases[] = {
        {"shared_ptrLanguage():__deref__()", "<nil>"},
        {"shared_ptrLanguage(nil):__deref__()", "<nil>"},
        {"swig_type(shared_ptrLanguage())", "boost::shared_ptr<tavra::Language> *"},
        {"shared_ptrLanguage(1, 2)", "error: No matching function for overloaded 'new_shared_ptrLanguage'"},
        {"shared_ptrLanguage(5)", "error: Invalid argument 1"},
        {"shared_ptrLanguage('text')", "error: Invalid argument 1"},
        {"shared_ptrLanguage(Locale)", "error: Invalid argument 1"},
        {"Language_Create(nil):__deref__()", "<nil>"},
        {"swig_type(Language_Create(nil))", "boost::shared_ptr<tavra::Language> *"},
        {"swig_type(Language_Create('\\\\no\\\\such.xml'):__deref__())", "tavra::Language *"},
        {"Language", "<nil>"},
        {"Locale.GetString(shared_ptrLanguage(), 'k')", "error: Invalid argument 1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
}

// A Language value borrowed through __deref__ belongs to a shared pointer; a new
// pointer made from it shares that ownership, so the language dies once.
TEST_F(LocaleBindingTest, PointerFromBorrowedLanguageSharesOwnership)
{
    // a is local and dies with the chunk, so p alone must keep the language. With a count of its
    // own, p would be left pointing at a language deleted along with a.
    ASSERT_EQ(Run("local a = Language_Create(greeting); p = shared_ptrLanguage(a:__deref__()); Locale:Link(p)"), "");
    Collect();
    EXPECT_EQ(Eval("Locale:GetString('greeting')"), "hello");
    EXPECT_EQ(Eval("swig_equals(p:__deref__(), shared_ptrLanguage(p):__deref__())"), "<true>");

    // A borrowed language keeps its pointer alive.
    ASSERT_EQ(Run("l = p:__deref__(); p = nil"), "");
    Collect();
    EXPECT_EQ(Eval("Locale:GetString('greeting')"), "hello");
    // l was the last value that kept the language alive, so the lookup falls back to the key.
    ASSERT_EQ(Run("l = nil"), "");
    Collect();
    EXPECT_EQ(Eval("Locale:GetString('greeting')"), "greeting");
}

TEST_F(LocaleBindingTest, LanguagePathFollowsTheLocaleCode)
{
    // Set before either side asks, so the native and the script answers are built from the same
    // code. The test compares the two and expects no fixed path.
    locale.Set(u"de-de");
    const Bstrlib::BString named = locale.GetLanguagePath(u"strings");
    const Bstrlib::BString own = locale.GetLanguagePath(nullptr);
    std::u16string got;
    ASSERT_EQ(Run("named = Locale:GetLanguagePath('strings'); own = Locale:GetLanguagePath(nil)"), "");
    lua_getglobal(L, "named");
    platform::script::ToString16(L, -1, got);
    EXPECT_EQ(got, std::u16string(named.view()));
    lua_getglobal(L, "own");
    platform::script::ToString16(L, -1, got);
    EXPECT_EQ(got, std::u16string(own.view()));
    lua_settop(L, 0);
}

// The global a clip's state gets is the movie's own locale.
class HostedMovie : public tavra::Movie {
public:
    HostedMovie()
    {
        // The platform is in place before Load reads the document.
        m_platform = new tavra::Platform;
        Load(u"\\Windows\\Pages\\home.tavra", u"en-US", true);
    }
};

TEST(LocaleGlobalTest, ClipStateSeesTheMovieLocale)
{
    platform::fs::SetModulePath(u"\\Windows\\trelin.exe");
    HostedMovie movie;
    ASSERT_TRUE(movie.GetLocale()->AddString(u"title", u"Home"));
    lua_State *L = tavra::ScriptHost::CreateState(&movie, {});
    ASSERT_NE(L, nullptr);
    // On success the type name lies at -2 and the text at -1; on failure the error message is at
    // -1, which the failure output prints.
    ASSERT_EQ(luaL_dostring(L, "return swig_type(Locale), Locale:GetString('title')"), 0) << lua_tostring(L, -1);
    EXPECT_STREQ(lua_tostring(L, -2), "tavra::Locale *");
    EXPECT_STREQ(lua_tostring(L, -1), "Home");
    // Closed while movie still exists, because the state holds a handle to the movie's locale, and
    // after the comparisons, because the strings they read belong to the state.
    tavra::ScriptHost::CloseState(L);
}

} // namespace
