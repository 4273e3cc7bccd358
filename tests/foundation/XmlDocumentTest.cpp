/*
 * Writes small XML files into a temporary device root and reads them back through XmlDocument,
 * either as XmlNode handles from Load or as Lua tables from ToLuaTable. The node tests walk
 * children and siblings; the table tests run a conversion, then query the result with short Lua
 * expressions. The fixture holds the root and one Lua state, which Table creates on first use and
 * later Eval calls share, so an Eval sees the global P left by the conversion before it.
 */
#include "foundation/XmlDocument.h"
#include "platform/script/Script.h"
#include "tests/support/TempDeviceRoot.h"
#include "tests/support/Utf16File.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using Bstrlib::BString;
using lodrin::LuaObjectRef;
using lodrin::XmlDocument;
using lodrin::XmlNode;

using testsupport::Utf16Le;

class XmlDocumentTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // L stays null in tests that only use nodes. Closing here, after the test body, lets the
        // LuaObjectRef locals go while their state still exists.
        if (L)
            platform::script::Close(L);
    }

    void Write(const std::string &name, std::u16string_view text) { root.WriteFile(name, Utf16Le(text)); }

    // Converts the file into a fresh global table "P" and answers a script expression.
    std::string Table(const char16_t *path, const char *expression)
    {
        if (!L)
            L = platform::script::NewState();
        lua_newtable(L);
        // lua_setglobal pops one copy; the other stays on top for the reference taken below.
        lua_pushvalue(L, -1);
        lua_setglobal(L, "P");
        LuaObjectRef table(L, -1);
        lua_pop(L, 1);
        XmlDocument::ToLuaTable(BString(path), table);
        return Eval(expression);
    }
    std::string Eval(const char *expression)
    {
        // tostring turns every result into a string, so a missing field reads as "nil" and a count
        // of 3 as "3"; lua_tostring on a plain nil would give a null pointer.
        const std::string code = std::string("return tostring(") + expression + ")";
        EXPECT_EQ(luaL_dostring(L, code.c_str()), 0) << lua_tostring(L, -1);
        // Copied before the pop, since Lua may free the string once it is off the stack. After a
        // failed run this is the error message.
        std::string value = lua_tostring(L, -1);
        lua_pop(L, 1);
        return value;
    }

    testsupport::TempDeviceRoot root;
    lua_State *L = nullptr;
};

TEST_F(XmlDocumentTest, LoadsTheRootElementOfAMarkedUtf16File)
{
    // Written in lower case and loaded as TRELIN.xml, so the lookup must ignore case. U+3C3C is
    // two '<' bytes in the file, and U+0100 has a zero low byte.
    Write("trelin.xml", u"<?xml version=\"1.0\"?><Config a=\"\u0100&lt;\"><Page id=\"1\">\u3c3c text</Page><Page id=\"2\"/></Config>");
    XmlNode root = XmlDocument::Load(BString(u"\\TRELIN.xml"));
    ASSERT_TRUE(root.IsValid());
    EXPECT_EQ(root.GetName(), BString(u"Config"));
    // A unit whose low byte is '<' stays text; the reference is translated.
    EXPECT_EQ(root.GetAttribute(u"a"), BString(u"\u0100<"));
    XmlNode page = root.GetChild(u"Page");
    ASSERT_TRUE(page);
    EXPECT_EQ(page.GetValue(), BString(u"\u3c3c text"));
    XmlNode second = page.GetNextSibling(u"Page");
    ASSERT_TRUE(second);
    EXPECT_EQ(second.GetAttribute(u"id"), BString(u"2"));
    EXPECT_FALSE(second.GetNextSibling(nullptr));
    // A name must match in full: neither a prefix of "Page" nor a longer name finds it.
    EXPECT_FALSE(root.GetChild(u"Pag"));
    EXPECT_FALSE(root.GetChild(u"Pages"));
    EXPECT_FALSE(XmlNode().GetChild(nullptr));
}

TEST_F(XmlDocumentTest, NodesKeepTheirDocumentAlive)
{
    Write("a.xml", u"<a><b>kept</b></a>");
    XmlNode b;
    {
        XmlNode root = XmlDocument::Load(BString(u"\\a.xml"));
        b = root.GetChild(u"b");
    }
    ASSERT_TRUE(b);
    EXPECT_EQ(b.GetValue(), BString(u"kept"));
}

TEST_F(XmlDocumentTest, GetChildWithoutANameTakesAnyNodeKind)
{
    Write("a.xml", u"<a>one<b/>two</a>");
    XmlNode a = XmlDocument::Load(BString(u"\\a.xml"));
    ASSERT_TRUE(a);
    // An element's value is its first text only, "one", not "onetwo".
    EXPECT_EQ(a.GetValue(), BString(u"one"));
    XmlNode first = a.GetChild(nullptr);
    ASSERT_TRUE(first);
    EXPECT_FALSE(first.IsElement());
    EXPECT_EQ(first.GetValue(), BString(u"one"));
    XmlNode b = a.GetChild(u"b");
    ASSERT_TRUE(b);
    EXPECT_TRUE(b.IsElement());
    EXPECT_EQ(first.GetNextSibling(nullptr).GetName(), BString(u"b"));
}

TEST_F(XmlDocumentTest, RefusesFilesThatAreNotMarkedWellFormedDocuments)
{
    struct Case {
        const char *name;
        std::string bytes;
    };
    // Well-formed, but nested one level beyond the limit; the quoted "/>" does not close.
    std::string deep;
    for (int i = 0; i < XmlDocument::kMaxDepth + 1; ++i)
        deep += "<a x=\"/>\">";
    for (int i = 0; i < XmlDocument::kMaxDepth + 1; ++i)
        deep += "</a>";
    std::u16string deep16(deep.begin(), deep.end());
    // Each entry has its own reason for refusal: no byte order mark, a UTF-8 mark, a mismatched
    // closing tag, no bytes, half a mark, and too many levels.
    const Case cases[] = {
        {"nomark.xml", Utf16Le(u"<a/>", false)},
        {"utf8.xml", "\xEF\xBB\xBF<a/>"},
        {"broken.xml", Utf16Le(u"<a><b></a>")},
        {"empty.xml", ""},
        {"odd.xml", "\xFF"},
        {"deep.xml", Utf16Le(deep16)},
    };
    for (const Case &c : cases) {
        root.WriteFile(c.name, c.bytes);
        const std::u16string path = u"\\" + std::u16string(c.name, c.name + std::strlen(c.name));
        EXPECT_FALSE(XmlDocument::Load(BString(path)).IsValid()) << c.name;
        // next(P) is nil only for an empty table, so a refused file must add no keys. Table makes
        // a new P for each case.
        EXPECT_EQ(Table(path.c_str(), "next(P)"), "nil") << c.name;
    }
    EXPECT_FALSE(XmlDocument::Load(BString(u"\\missing.xml")).IsValid());
    // Nesting up to the limit parses.
    std::string nested;
    // The commented tag and the empty element at each level must not count: counting the comment's
    // <b> as an open element would double the depth and refuse the file.
    for (int i = 0; i < XmlDocument::kMaxDepth; ++i)
        nested += "<a><!-- <b> --><c/>";
    for (int i = 0; i < XmlDocument::kMaxDepth; ++i)
        nested += "</a>";
    Write("nested.xml", std::u16string(nested.begin(), nested.end()));
    EXPECT_TRUE(XmlDocument::Load(BString(u"\\nested.xml")).IsValid());
}

TEST_F(XmlDocumentTest, ToLuaTableBuildsNestedTablesAndLists)
{
    // The third b comes after another element and a comment, yet joins the same list as the first
    // two.
    Write("t.xml", u"<a x=\"1\" y=\"\u00e9\"><b>t</b><b>u</b><c/><!-- note --><b>v</b></a>");
    EXPECT_EQ(Table(u"\\t.xml", "P.a._value"), "");
    EXPECT_EQ(Eval("P.a._attribs.x"), "1");
    EXPECT_EQ(Eval("P.a._attribs.y"), "\xC3\xA9");
    EXPECT_EQ(Eval("P.a.b._count"), "3");
    EXPECT_EQ(Eval("P.a.b[1]._value .. P.a.b[2]._value .. P.a.b[3]._value"), "tuv");
    EXPECT_EQ(Eval("P.a.c._value"), "");
    EXPECT_EQ(Eval("P.a.c._attribs"), "nil");
    EXPECT_EQ(Eval("P.a.b[1]._attribs"), "nil");
}

TEST_F(XmlDocumentTest, ToLuaTableAddsToWhatTheTableHolds)
{
    Write("t.xml", u"<a><b>new</b></a>");
    // The state is made here rather than through Table, which would replace P with an empty table.
    L = platform::script::NewState();
    ASSERT_EQ(luaL_dostring(L, "P = {a = 'old', keep = 1}"), 0);
    lua_getglobal(L, "P");
    LuaObjectRef table(L, -1);
    lua_pop(L, 1);
    XmlDocument::ToLuaTable(BString(u"\\t.xml"), table);
    EXPECT_EQ(Eval("P.keep"), "1");
    // The string already under "a" becomes item 1 of a list and the new element item 2, while the
    // unrelated key is kept.
    EXPECT_EQ(Eval("P.a._count"), "2");
    EXPECT_EQ(Eval("P.a[1]"), "old");
    EXPECT_EQ(Eval("P.a[2].b._value"), "new");

    // Anything but a table is left alone.
    ASSERT_EQ(luaL_dostring(L, "S = 'text'"), 0);
    lua_getglobal(L, "S");
    LuaObjectRef text(L, -1);
    lua_pop(L, 1);
    XmlDocument::ToLuaTable(BString(u"\\t.xml"), text);
    XmlDocument::ToLuaTable(BString(u"\\t.xml"), LuaObjectRef());
    EXPECT_EQ(Eval("S"), "text");
    // Conversions, refused ones included, must leave the Lua stack as they found it.
    EXPECT_EQ(lua_gettop(L), 0);
}

} // namespace
