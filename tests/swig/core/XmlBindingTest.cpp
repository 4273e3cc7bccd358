// Scripts reading XML files: as nodes, as tables, and as a list source.
#include "tests/support/CoreScriptState.h"
#include "tests/support/Narrow.h"
#include "tests/support/ShellContent.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testsupport::Narrow;

using testsupport::ShellContent;

// Drives the XML script functions from Lua against two small files written anew for each test.
// SetUp publishes their URLs as the script globals feeds and plain; the tests then read the first
// as a tree of nodes, as a nested Lua table, and as the records behind a list generator. Script
// globals carry results from one Run or Eval to the next, so the calls within a test depend on
// their order. An empty answer from Run means the script raised no error, while Eval hands back
// the value as text.
class XmlBindingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The Group between the two Feed elements tells a plain step to the next sibling from a
        // step by name.
        const std::u16string feeds = content.Write(
            u"feeds.xml", u"<Feeds version=\"2\"><Feed Name=\"news\" Enabled=\"TRUE\">Top stories</Feed>"
                          u"<Group/><Feed Name=\"sport\" Enabled=\"no\">Results</Feed></Feeds>");
        // WriteBytes gives a narrow file without a byte-order mark, which the reader turns down
        // although the markup itself is well formed.
        const std::u16string plain = content.WriteBytes(u"plain.xml", "<Feeds><Feed/></Feeds>");
        state.Run("feeds = URL([[" + Narrow(feeds) + "]])\nplain = URL([[" + Narrow(plain) + "]])");
    }

    ShellContent content;
    testsupport::CoreScriptState state;
};

TEST_F(XmlBindingTest, DocumentsReadAsNodes)
{
    EXPECT_EQ(state.Run("root = XmlDocument_Create(feeds)"), "");
    EXPECT_EQ(state.Eval("root:IsValid() and root.Name"), "Feeds");
    EXPECT_EQ(state.Eval("root:GetAttributeAsString('version'):GetValue()"), "2");
    // The name filter skips Group and lands on the second Feed; the unfiltered step further down
    // stops at Group.
    EXPECT_EQ(state.Run("first = root:GetChild()\nsport = first:GetNextSibling('Feed')"), "");
    EXPECT_EQ(state.Eval("first.Name .. '/' .. first.Value"), "Feed/Top stories");
    EXPECT_EQ(state.Eval("first:GetNextSibling().Name"), "Group");
    EXPECT_EQ(state.Eval("sport:GetAttributeAsString('Name'):GetValue() .. '/' .. sport:GetValue()"), "sport/Results");
    // An explicit nil counts as no name, so the first child is returned.
    EXPECT_EQ(state.Eval("root:GetChild(nil).Name"), "Feed");
    // Asking an invalid node for a child gives another invalid node rather than an error, so
    // scripts can chain calls and test once at the end.
    EXPECT_EQ(state.Eval("root:GetChild('Group'):GetChild():IsValid()"), "false");
    EXPECT_EQ(state.Eval("root:GetChild('Nothing'):GetChild('Feed'):IsValid()"), "false");
    EXPECT_EQ(state.Eval("sport:GetNextSibling():IsValid()"), "false");

    // A missing attribute: an unset answer whose text is empty.
    EXPECT_EQ(state.Eval("first:GetAttributeAsString('Colour'):HasValue()"), "false");
    EXPECT_EQ(state.Eval("'[' .. first:GetAttributeAsString('Colour'):GetValue() .. ']'"), "[]");
    EXPECT_EQ(state.Eval("swig_type(first:GetAttributeAsBool('Enabled'))"), "lodrin::optional<bool > *");

    EXPECT_EQ(state.Run("root:GetChild('a', 'b')"), "No matching function for overloaded 'XmlNode_GetChild'");
    EXPECT_EQ(state.Run("root:GetNextSibling(1, 2)"), "No matching function for overloaded 'XmlNode_GetNextSibling'");
    EXPECT_EQ(state.Run("root.Name = 'x'"), "Attempt to set immutable variable: Name");

    // The document stays while a node of it lives.
    EXPECT_EQ(state.Run("root = nil\nfirst = nil"), "");
    // Without a collection the dropped nodes could still be holding the document, and the read
    // below would prove nothing.
    state.Collect();
    EXPECT_EQ(state.Eval("sport:GetValue()"), "Results");
}

TEST_F(XmlBindingTest, FilesThatAreNotDocumentsGiveInvalidNodes)
{
    EXPECT_EQ(state.Eval("XmlDocument_Create(plain):IsValid()"), "false") << "no UTF-16 byte-order mark";
    EXPECT_EQ(state.Eval("XmlDocument_Create(URL('\\\\missing.xml')):IsValid()"), "false");
    EXPECT_EQ(state.Eval("XmlDocument_Create(plain).Name"), "");
}

TEST_F(XmlBindingTest, DocumentsReadAsTables)
{
    EXPECT_EQ(state.Run("t = {}\nXmlDocument_ToLuaTable(feeds, t)"), "");
    EXPECT_EQ(state.Eval("t.Feeds._attribs.version"), "2");
    // Repeated elements share one entry, numbered from 1 with their total in _count; Group does
    // not count, so Feed[2] is the sport element.
    EXPECT_EQ(state.Eval("t.Feeds.Feed._count"), "2");
    EXPECT_EQ(state.Eval("t.Feeds.Feed[2]._value"), "Results");
    // A target that is not a table is left alone without an error, and a file that cannot be read
    // leaves its table empty.
    EXPECT_EQ(state.Run("s = 'text'\nXmlDocument_ToLuaTable(feeds, s)\nu = {}\nXmlDocument_ToLuaTable(plain, u)"), "");
    EXPECT_EQ(state.Eval("s .. ' ' .. tostring(next(u))"), "text nil");
}

TEST_F(XmlBindingTest, NodesListedThroughAGenerator)
{
    EXPECT_EQ(state.Run("list = SimpleCollectionXmlNode()\n"
                        "added = 0\n"
                        "list.ItemsAdded:connect(function() added = added + 1 end)\n"
                        "local node = XmlDocument_Create(feeds):GetChild()\n"
                        "while node:IsValid() do list:AddItem(node) node = node:GetNextSibling() end\n"
                        "generator = LibraryGeneratorXmlNode(list, nil, 'rows', 1)"),
              "");
    // Positions start at 0, so item 1 is Group. The handler count stays 0: AddItem did not raise
    // ItemsAdded.
    EXPECT_EQ(state.Eval("list:GetCount() .. ' ' .. list:GetItem(1).Name .. ' ' .. added"), "3 Group 0");
    EXPECT_EQ(state.Eval("generator:GetCount()"), "3");
    EXPECT_EQ(state.Eval("generator:GetData(2):GetAttributeAsString('Name'):GetValue()"), "sport");
    EXPECT_EQ(state.Eval("swig_type(generator.Collection)"), "ICollection<lodrin::XmlNode > *");
    EXPECT_EQ(state.Eval("generator.Collection:GetItem(0).Value"), "Top stories");
    // The generator keeps the collection after the script lets go of it.
    EXPECT_EQ(state.Run("list = nil"), "");
    state.Collect();
    EXPECT_EQ(state.Eval("generator.Collection:GetCount()"), "3");
    EXPECT_EQ(state.Run("generator.Collection = SimpleCollectionXmlNode()"), "");
    EXPECT_EQ(state.Eval("generator:GetCount()"), "0");
    EXPECT_EQ(state.Run("LibraryGeneratorXmlNode(XmlDocument_Create(feeds), nil, 'rows', 1)"), "Invalid argument 1");
}

} // namespace
