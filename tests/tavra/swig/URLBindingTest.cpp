// The script classes "URL", "WebURL", "URLParameters" and "vector_SwigScriptObject",
// the URL constants and plain functions, driven from a real script state.
#include "foundation/SwigBinding.h"
#include "foundation/SwigScriptObject.h"
#include "platform/fs/CePath.h"
#include "platform/script/Script.h"
#include "tavra/include/ElapsedTimer.h"
#include "tavra/include/URL.h"
#include "tavra/swig/tavraluabindings.h"

#include "tests/tavra/swig/EngineScript.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class URLBindingTest : public bindingtest::EngineScriptTest {
protected:
    void SetUp() override { ASSERT_EQ(luaopen_tavra(L), 1); }

    // The expression's value as text; numbers as integers, others as "<type>".
    std::string Eval(const std::string &expression)
    {
        const std::string error = Run("result = " + expression);
        if (!error.empty())
            return "error: " + error;
        lua_getglobal(L, "result");
        std::string out;
        if (lua_type(L, -1) == LUA_TSTRING)
            out = lua_tostring(L, -1);
        else if (lua_type(L, -1) == LUA_TNUMBER)
            out = std::to_string(platform::script::ToInteger(L, -1));
        else if (lua_isboolean(L, -1))
            out = lua_toboolean(L, -1) ? "<true>" : "<false>";
        else
            out = "<" + std::string(luaL_typename(L, -1)) + ">";
        lua_settop(L, 0);
        return out;
    }

    struct Case {
        const char *expression;
        const char *expected;
    };
    void Check(std::initializer_list<Case> cases)
    {
        for (const Case &c : cases)
            EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
    }
};

TEST_F(URLBindingTest, ConstantsHaveTheirValues)
{
    Check({
        {"URLType_Empty", "0"}, {"URLType_Relative", "1"}, {"URLType_File", "2"}, {"URLType_Http", "3"},
        {"URLType_Https", "4"}, {"URLType_Custom", "5"}, {"URLParts_None", "0"}, {"URLParts_ProtocolPrefix", "1"},
        {"URLParts_Parameters", "2"}, {"URLParts_All", "3"}, {"URLRelationships_RedheadedStepChild", "0"},
        {"URLRelationships_Peer", "2"}, {"URLRelationships_Ancestor", "3"}, {"URLRelationships_Descendant", "4"},
        {"URLRelationships_1", "<nil>"},
    });
}

TEST_F(URLBindingTest, ConstructorsChooseByArgumentCount)
{
    Check({
        {"swig_type(URL('\\\\a\\\\b.htm'))", "lodrin::URL *"},
        {"URL('\\\\a\\\\b.htm?x=1'):ToString()", "\\a\\b.htm?x=1"},
        {"URL('a/b', URLType_Relative):ToString()", "a/b"},
        {"URL()", "error: No matching function for overloaded 'new_URL'"},
        {"URL('a', 1, 2)", "error: No matching function for overloaded 'new_URL'"},
        {"swig_type(WebURL())", "lodrin::WebURL *"},
        {"WebURL():GetPort()", "80"},
        {"WebURL('http://h/p'):GetPort()", "80"},
        {"WebURL('a', 'b')", "error: No matching function for overloaded 'new_WebURL'"},
    });
}

TEST_F(URLBindingTest, ToStringLeavesOutTheGivenParts)
{
    ASSERT_EQ(Run("u = URL('http://host/p/q.htm?a=1&b=2'); f = URL('\\\\a\\\\b.htm?x=1')"), "");
    Check({
        {"u:ToString()", "http://host/p/q.htm?a=1&b=2"},
        {"u:ToString(URLParts_None)", "http://host/p/q.htm?a=1&b=2"},
        {"u:ToString(URLParts_ProtocolPrefix)", "host/p/q.htm?a=1&b=2"},
        {"u:ToString(URLParts_Parameters)", "http://host/p/q.htm"},
        {"u:ToString(URLParts_All)", "host/p/q.htm"},
        {"f:ToString()", "\\a\\b.htm?x=1"},
        {"u:ToString(1, 2)", "error: No matching function for overloaded 'URL_ToString'"},
        {"URL('Trelin://Home/P.htm').CustomProtocolName", "Trelin://"},
        {"URL('Trelin://Home/P.htm'):GetCustomProtocolName()", "Trelin://"},
    });
    EXPECT_EQ(Run("u.CustomProtocolName = 'x'"), "Attempt to set immutable variable: CustomProtocolName");
    EXPECT_EQ(Run("u.Parameters = 'x'"), "Attempt to set immutable variable: Parameters");
    EXPECT_EQ(Run("u.ToString = 'x'"), "<nil>");
}

TEST_F(URLBindingTest, PathEditing)
{
    ASSERT_EQ(Run("u = URL('a\\\\b\\\\x.htm'); root = u:PopRootDirectory()"), "");
    Check({{"root", "a"}, {"u:ToString()", "b\\x.htm"}});
    ASSERT_EQ(Run("u:PushRootDirectory('c'); u:AppendToPath('y.htm')"), "");
    lodrin::URL native(u"b\\x.htm");
    native.PushRootDirectory(u"c");
    native.AppendToPath(u"y.htm");
    const Bstrlib::BString text = native.ToString();
    std::string expected;
    for (char16_t unit : text.view())
        expected += char(unit);
    EXPECT_EQ(Eval("u:ToString()"), expected);
}

TEST_F(URLBindingTest, ParametersAreTheURLsOwnMap)
{
    ASSERT_EQ(Run("u = URL('\\\\a.htm?b=2&a=1'); p = u.Parameters"), "");
    Check({
        {"swig_type(p)", "lodrin::URLParameters *"},
        {"swig_equals(p, u:GetParametersForSWIG())", "<true>"},
        {"p:ToString()", "?a=1&b=2"},
        {"p:GetParameter('a')", "1"},
        {"p:GetParameter('missing')", ""},
    });
    ASSERT_EQ(Run("p:AddParameter('c', '3'); p:AddParameter('c', '4')"), "");
    EXPECT_EQ(Eval("u:ToString()"), "\\a.htm?a=1&b=2&c=4") << "the second value replaces the first";

    ASSERT_EQ(Run("o = URL('\\\\o.htm?c=9&d=5').Parameters; p:AppendParameters(o)"), "");
    EXPECT_EQ(Eval("p:ToString()"), "?a=1&b=2&c=4&d=5") << "existing names keep their values";
    EXPECT_EQ(Eval("p:AppendParameters(u)"), "error: Invalid argument 2");

    ASSERT_EQ(Run("p:Clear()"), "");
    Check({{"p:ToString()", ""}, {"u:ToString()", "\\a.htm"}});

    // The map keeps its URL alive.
    ASSERT_EQ(Run("u = nil; o = nil"), "");
    lua_gc(L, LUA_GCCOLLECT, 0);
    ASSERT_EQ(Run("p:AddParameter('z', '1')"), "");
    EXPECT_EQ(Eval("p:ToString()"), "?z=1");
}

TEST_F(URLBindingTest, WebURLSplitsTheAuthorityAndIsAURL)
{
    ASSERT_EQ(Run("w = WebURL('http://user:secret@host:8080/p/q?z=1')"), "");
    Check({
        {"w:GetServer()", "host"},
        {"w:GetUsername()", "user"},
        {"w:GetPassword()", "secret"},
        {"w:GetPort()", "8080"},
        {"w:GetPath()", "/p/q?z=1"},
        {"w:ToString(URLParts_Parameters)", "http://user:secret@host:8080/p/q"},
        {"w.Parameters:GetParameter('z')", "1"},
        {"URL('http://h/p').GetServer", "<nil>"},
    });
    ASSERT_EQ(Run("server = w.GetServer"), "");
    EXPECT_EQ(Eval("server(URL('http://h/p'))"), "error: Invalid argument 1");
    EXPECT_EQ(Eval("server(nil)"), "error: Invalid argument 1");
}

TEST_F(URLBindingTest, PlainFunctionsReturnNewPlainURLsAndRaiseNativeErrors)
{
    ASSERT_EQ(Run("a = URL('\\\\dir\\\\page.htm?x=1'); r = URL('sub\\\\other.htm?y=3')\n"
                  "abs = URL_MakeAbsolute(a, r)"),
              "");
    Check({
        {"swig_type(abs)", "lodrin::URL *"},
        {"abs:ToString()", "\\dir\\sub\\other.htm?x=1&y=3"},
        {"swig_type(URL_MakeAbsolute(WebURL('http://h/a/b'), URL('c')))", "lodrin::URL *"},
        {"URL_MakeRelative(URL('\\\\a\\\\b\\\\x.htm'), URL('\\\\a\\\\y.htm')):ToString()", "..\\y.htm"},
        {"URL_GetRelationship(URL('\\\\a\\\\x.htm'), URL('\\\\a\\\\y.htm')) == URLRelationships_Peer", "<true>"},
        {"URL_GetRelationship(URL('\\\\a\\\\x.htm'), URL('\\\\a\\\\b\\\\y.htm')) == URLRelationships_Descendant",
         "<true>"},
        {"URL_MakeAbsolute(URL('\\\\a\\\\b.htm'), URL('\\\\c.htm'))",
         "error: URL::MakeAbsolute was passed an absolute URL as the 'relative' parameter."},
        {"URL_MakeAbsolute(nil, URL('c'))", "error: Invalid argument 1"},
        {"URL_GetRelationship(URL('c'), 7)", "error: Invalid argument 2"},
    });
    EXPECT_EQ(Eval("a:ToString()"), "\\dir\\page.htm?x=1") << "arguments keep their texts";
}

TEST_F(URLBindingTest, CurrentModuleUrlIsOneSharedObject)
{
    platform::fs::SetModulePath(u"\\Windows\\trelin.exe");
    Check({
        {"swig_type(URL_GetCurrentModuleUrl())", "lodrin::URL *"},
        {"swig_equals(URL_GetCurrentModuleUrl(), URL_GetCurrentModuleUrl())", "<true>"},
    });
    // Not owned: collecting the value leaves the shared URL intact.
    lua_gc(L, LUA_GCCOLLECT, 0);
    const std::string text = Eval("URL_GetCurrentModuleUrl():ToString()");
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.rfind("error", 0), std::string::npos) << text;
}

class ScriptObjectVectorTest : public URLBindingTest {
protected:
    // Pushes a node list of the timers, as the engine hands one out, into global "v".
    void MakeVector(int count)
    {
        std::vector<lodrin::SwigScriptObject> objects;
        for (int i = 0; i < count; ++i)
            objects.push_back({tavra::ElapsedTimer::s_pvSwigType, &timers[i], 0});
        lodrin::swig::PushResult(L, std::move(objects));
        lua_setglobal(L, "v");
    }

    tavra::ElapsedTimer timers[5];
};

TEST_F(ScriptObjectVectorTest, ElementsAreReadAndWrittenByIndexFromZero)
{
    MakeVector(5);
    ASSERT_EQ(Run("t = ElapsedTimer()"), "");
    Check({
        {"swig_type(v)", "std::vector<lodrin::SwigScriptObject> *"},
        {"v:size()", "5"},
        {"v:empty()", "<false>"},
        {"v:max_size()", "21845"},
        {"swig_type(v[4])", "tavra::ElapsedTimer *"},
        {"v[4] == v:back()", "<true>"},
        {"v:__getitem(0) == v:front()", "<true>"},
        {"v[5]", "error: SWIG_IndexError:in vector::__getitem__()"},
        {"v[-1]", "error: SWIG_IndexError:in vector::__getitem__()"},
        {"v.missing", "<nil>"},
    });
    EXPECT_EQ(Run("v[5] = t"), "SWIG_IndexError:in vector::__setitem__()");
    EXPECT_EQ(Run("v.missing = t"), "<nil>");
    EXPECT_EQ(Run("v[2] = 'text'"), "text") << "the value itself is the error";

    ASSERT_EQ(Run("v[2] = t"), "");
    EXPECT_EQ(Eval("swig_equals(v[2], t)"), "<true>");
    // Elements stored by scripts are not owned: the timer dies with its own value only.
    ASSERT_EQ(Run("v[2] = nil; v:pop_back()"), "");
    lua_gc(L, LUA_GCCOLLECT, 0);
    Check({{"v[2]", "<nil>"}, {"v:size()", "4"}, {"t:IsStopped()", "<true>"}});
}

TEST_F(ScriptObjectVectorTest, PushPopAndClear)
{
    MakeVector(0);
    Check({{"v:empty()", "<true>"}, {"v:front()", "<nil>"}, {"v:back()", "<nil>"}});
    ASSERT_EQ(Run("v:pop_back()"), "") << "popping an empty list does nothing";
    ASSERT_EQ(Run("t = ElapsedTimer(); v:push_back(t); v:push_back(nil)"), "");
    Check({{"v:size()", "2"}, {"v:back()", "<nil>"}, {"swig_equals(v:front(), t)", "<true>"}});
    EXPECT_EQ(Run("v:push_back({})"), "<table>");
    ASSERT_EQ(Run("v:clear()"), "");
    Check({{"v:size()", "0"}, {"v:empty()", "<true>"}});
    EXPECT_EQ(Eval("v.size(t)"), "error: Invalid argument 1");
}

} // namespace
