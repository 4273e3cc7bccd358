#include "tavra/src/XmlDeserializer.h"

#include "tavra/include/Binary.h"
#include "tavra/include/Color.h"
#include "tavra/include/NameHash.h"
#include "tavra/include/Rect.h"
#include "tavra/include/RectF.h"
#include "tavra/include/Size.h"
#include "tavra/include/Vector2.h"
#include "tavra/include/Vector3.h"
#include "tests/support/MovieDocumentFolder.h"
#include "tests/support/Utf16File.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

using namespace tavra;
using testsupport::MovieDocumentFolder;

namespace {

class XmlDeserializerTest : public ::testing::Test {
protected:
    std::u16string WriteFile(const std::string &name, const std::string &bytes)
    {
        std::ofstream(folder.HostPath(name), std::ios::binary) << bytes;
        return folder.EnginePath(std::u16string(name.begin(), name.end()));
    }

    bool LoadBytes(const std::string &bytes)
    {
        document = std::make_unique<XmlDeserializer>();
        return document->Load(WriteFile("doc.tvx", bytes).c_str());
    }

    // The root element of a loaded text.
    IDeserializerNode::Ptr Element(const std::u16string &xml)
    {
        IDeserializerNode::Ptr root;
        EXPECT_TRUE(LoadBytes(testsupport::Utf16Le(xml)));
        IDeserializerNode::List top;
        document->GetChildren(top);
        EXPECT_EQ(top.size(), 1u);
        return top.empty() ? nullptr : top[0];
    }

    MovieDocumentFolder folder;
    std::unique_ptr<XmlDeserializer> document;
};

TEST_F(XmlDeserializerTest, LoadAcceptsOnlyMarkedWellFormedText)
{
    struct Case {
        const char *what;
        std::string bytes;
        bool loads;
    };
    std::string deep, shallow;
    for (int i = 0; i < 2000; ++i)
        deep += "<a>";
    for (int i = 0; i < 100; ++i)
        shallow = "<a>" + shallow + "</a>";
    const Case cases[] = {
        {"little-endian mark", testsupport::Utf16Le(u"<Movie/>"), true},
        {"big-endian mark, text still read little-endian", "\xfe\xff" + testsupport::Utf16Le(u"<Movie/>", false), true},
        {"no mark", testsupport::Utf16Le(u"<Movie/>", false), false},
        {"empty file", "", false},
        {"unclosed element", testsupport::Utf16Le(u"<Movie>"), false},
        {"closing tag of another element", testsupport::Utf16Le(u"<Movie></Scene>"), false},
        {"bad attribute", testsupport::Utf16Le(u"<Movie a=1/>"), false},
        {"odd trailing byte, read as a unit of its own", testsupport::Utf16Le(u"<Movie/>") + "x", false},
        {"odd trailing zero byte", testsupport::Utf16Le(u"<Movie/>") + std::string(1, '\0'), true},
        {"comments and declaration around the root", testsupport::Utf16Le(u"<?xml version=\"1.0\"?><!-- <a> --><M/>"), true},
        {"nesting of 100 levels", testsupport::Utf16Le(std::u16string(shallow.begin(), shallow.end())), true},
        {"nesting too deep to parse safely", testsupport::Utf16Le(std::u16string(deep.begin(), deep.end())), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LoadBytes(c.bytes), c.loads) << c.what;

    XmlDeserializer reader;
    EXPECT_FALSE(reader.Load(nullptr));
    EXPECT_FALSE(reader.Load(folder.EnginePath(u"missing.tvx").c_str()));
    IDeserializerNode::Ptr node;
    EXPECT_FALSE(reader.GetChild(NameHash(u"Movie"), node));
    EXPECT_FALSE(reader.GetRoot(node));
}

TEST_F(XmlDeserializerTest, NodesCarryTheDocumentFolderAndKind)
{
    ASSERT_TRUE(LoadBytes(testsupport::Utf16Le(u"<Movie><Scene/></Movie>")));
    IDeserializerNode::Ptr movie, scene;
    ASSERT_TRUE(document->GetChild(NameHash(u"Movie"), movie));
    ASSERT_TRUE(movie->GetChild(NameHash(u"Scene"), scene));
    EXPECT_EQ(scene->GetKind(), 1);
    EXPECT_EQ(scene->GetName(), NameHash(u"Scene"));
    EXPECT_EQ(scene->GetDirectory(), Bstrlib::BString(folder.EnginePath()));
    EXPECT_EQ(document->GetDirectory(), Bstrlib::BString(folder.EnginePath()));
}

TEST_F(XmlDeserializerTest, TypedValuesFollowTheirTextForms)
{
    auto node = Element(u"<N yes=\"True\" no=\"true\" i=\"12abc\" bad=\"abc\" neg=\" -7\" v2a=\"12, 34\" v2b=\"12,34\" "
                        u"v2c=\"12 ,34\" v3=\"1, 2\" v3full=\"65536,\t-65536,  3\" c=\"255, 128, 0, 300\" "
                        u"c3=\"1, 2, 3\" rf=\"1, 2, 3, 4\" r=\"-1, 2, 3, 4\" s=\"15728640, 20971520\" "
                        u"text=\"a &amp; b &#x4E2D;\" empty=\"\"/>");
    ASSERT_TRUE(node);

    bool flag = true;
    EXPECT_TRUE(node->GetValue(NameHash(u"no"), flag));
    EXPECT_FALSE(flag) << "only the exact text True is true";
    EXPECT_TRUE(node->GetValue(NameHash(u"yes"), flag));
    EXPECT_TRUE(flag);
    flag = false;
    EXPECT_FALSE(node->GetValue(NameHash(u"missing"), flag));

    int number = 5;
    EXPECT_TRUE(node->GetValue(NameHash(u"i"), number));
    EXPECT_EQ(number, 12);
    EXPECT_FALSE(node->GetValue(NameHash(u"bad"), number));
    EXPECT_EQ(number, 12) << "a failed scan stores nothing";
    EXPECT_TRUE(node->GetValue(NameHash(u"neg"), number));
    EXPECT_EQ(number, -7);

    Vector2 v2;
    EXPECT_TRUE(node->GetValue(NameHash(u"v2a"), v2));
    EXPECT_EQ(v2.x.Raw(), 12);
    EXPECT_EQ(v2.y.Raw(), 34);
    EXPECT_TRUE(node->GetValue(NameHash(u"v2b"), v2));
    EXPECT_FALSE(node->GetValue(NameHash(u"v2c"), v2)) << "the comma must follow the number directly";

    Vector3 v3(lodrin::fixed::FromRaw(9), lodrin::fixed::FromRaw(9), lodrin::fixed::FromRaw(9));
    EXPECT_FALSE(node->GetValue(NameHash(u"v3"), v3));
    EXPECT_EQ(v3.x.Raw(), 1) << "numbers before the failure are stored";
    EXPECT_EQ(v3.y.Raw(), 2);
    EXPECT_EQ(v3.z.Raw(), 9);
    EXPECT_TRUE(node->GetValue(NameHash(u"v3full"), v3));
    EXPECT_EQ(v3.x.Raw(), 65536);
    EXPECT_EQ(v3.y.Raw(), -65536);
    EXPECT_EQ(v3.z.Raw(), 3);

    Color color(9, 9, 9, 9);
    EXPECT_FALSE(node->GetValue(NameHash(u"c3"), color));
    EXPECT_EQ(color.r, 9) << "a colour is stored only whole";
    EXPECT_TRUE(node->GetValue(NameHash(u"c"), color));
    EXPECT_EQ(color.r, 255);
    EXPECT_EQ(color.g, 128);
    EXPECT_EQ(color.b, 0);
    EXPECT_EQ(color.a, 44);

    RectF rf;
    EXPECT_TRUE(node->GetValue(NameHash(u"rf"), rf));
    EXPECT_EQ(rf.height.Raw(), 4);
    Rect r;
    EXPECT_TRUE(node->GetValue(NameHash(u"r"), r));
    EXPECT_EQ(r.x, -1);
    EXPECT_EQ(r.height, 4);
    Size size;
    EXPECT_TRUE(node->GetValue(NameHash(u"s"), size));
    EXPECT_EQ(size.width.Raw(), 240 << 16);
    EXPECT_EQ(size.height.Raw(), 320 << 16);

    Bstrlib::BString text;
    EXPECT_TRUE(node->GetValue(NameHash(u"text"), text));
    EXPECT_EQ(text, Bstrlib::BString(u"a & b \u4E2D"));
    EXPECT_TRUE(node->GetValue(NameHash(u"empty"), text));
    EXPECT_EQ(text.length(), 0);
    const char16_t *raw = nullptr;
    EXPECT_TRUE(node->GetValue(NameHash(u"empty"), raw));
    EXPECT_EQ(std::u16string(raw), u"");
}

TEST_F(XmlDeserializerTest, TextOutsideAsciiSurvivesTheParser)
{
    // Units whose low byte is "<", a quote or a space, and a pair of surrogates.
    const std::u16string value = u"\u4E3C\u0122\u0120\U0001F600";
    auto node = Element(u"<Gr\u00F6\u00DFe Na\u4E3Cme=\"" + value + u"\">" + value + u"<Kind/></Gr\u00F6\u00DFe>");
    ASSERT_TRUE(node);
    EXPECT_EQ(node->GetName(), NameHash(u"Gr\u00F6\u00DFe"));
    Bstrlib::BString text;
    ASSERT_TRUE(node->GetValue(NameHash(u"Na\u4E3Cme"), text));
    EXPECT_EQ(text, Bstrlib::BString(value));

    IDeserializerNode::List children;
    ASSERT_TRUE(node->GetChildren(children));
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0]->GetName(), 0u) << "text has no name";
    EXPECT_EQ(children[1]->GetName(), NameHash(u"Kind"));
}

TEST_F(XmlDeserializerTest, RawTextOutlivesTheDocumentAndIsStable)
{
    auto node = Element(u"<N a=\"first\" b=\"second\"/>");
    ASSERT_TRUE(node);
    const char16_t *a = nullptr, *again = nullptr, *b = nullptr;
    ASSERT_TRUE(node->GetValue(NameHash(u"a"), a));
    ASSERT_TRUE(node->GetValue(NameHash(u"b"), b));
    ASSERT_TRUE(node->GetValue(NameHash(u"a"), again));
    EXPECT_EQ(a, again) << "the text of an attribute is converted once";
    document.reset();
    EXPECT_EQ(std::u16string(a), u"first");
    EXPECT_EQ(std::u16string(b), u"second");
}

TEST_F(XmlDeserializerTest, FirstOfEqualNamesWins)
{
    // "Az" and "BY" have the same NameHash.
    ASSERT_EQ(NameHash(u"Az"), NameHash(u"BY"));
    auto node = Element(u"<N Az=\"1\" BY=\"2\"><C n=\"1\"/><D/><C n=\"2\"/></N>");
    ASSERT_TRUE(node);
    int number = 0;
    EXPECT_TRUE(node->GetValue(NameHash(u"BY"), number));
    EXPECT_EQ(number, 1);

    IDeserializerNode::Ptr child;
    ASSERT_TRUE(node->GetChild(NameHash(u"C"), child));
    EXPECT_TRUE(child->GetValue(NameHash(u"n"), number));
    EXPECT_EQ(number, 1);
    IDeserializerNode::List named;
    ASSERT_TRUE(node->GetChildren(NameHash(u"C"), named));
    ASSERT_EQ(named.size(), 2u);
    EXPECT_TRUE(named[1]->GetValue(NameHash(u"n"), number));
    EXPECT_EQ(number, 2);

    IDeserializerNode::Ptr kept = child;
    EXPECT_FALSE(node->GetChild(NameHash(u"E"), child));
    EXPECT_EQ(child, kept) << "a failed lookup leaves its output alone";
    IDeserializerNode::List none;
    EXPECT_TRUE(child->GetChildren(none));
    EXPECT_TRUE(none.empty());
}

TEST_F(XmlDeserializerTest, ChildrenIncludeTextInDocumentOrder)
{
    auto node = Element(u"<N>\n  <A/>\n  words\n  <B/>\n</N>");
    ASSERT_TRUE(node);
    IDeserializerNode::List children;
    ASSERT_TRUE(node->GetChildren(children));
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0]->GetName(), NameHash(u"A"));
    EXPECT_EQ(children[1]->GetName(), 0u);
    EXPECT_EQ(children[2]->GetName(), NameHash(u"B"));
    IDeserializerNode::List byEmptyName;
    node->GetChildren(0, byEmptyName);
    EXPECT_TRUE(byEmptyName.empty()) << "text never matches a name";
}

TEST_F(XmlDeserializerTest, RootStandsForTheWholeDocument)
{
    ASSERT_TRUE(LoadBytes(testsupport::Utf16Le(u"<Movie a=\"1\"/>")));
    IDeserializerNode::Ptr root;
    ASSERT_TRUE(document->GetRoot(root));
    EXPECT_EQ(root->GetName(), 0u);
    int number = 0;
    EXPECT_FALSE(root->GetValue(NameHash(u"a"), number));
    IDeserializerNode::Ptr movie;
    ASSERT_TRUE(root->GetChild(NameHash(u"Movie"), movie));
    EXPECT_TRUE(movie->GetValue(NameHash(u"a"), number));
}

TEST_F(XmlDeserializerTest, BlobIsTheDecodedElementText)
{
    struct Case {
        std::u16string text;
        std::string bytes; // empty: no value
    };
    const Case cases[] = {
        {u"QUJD", "ABC"},
        {u"QUI=", "AB"},
        {u"QQ==", "A"},
        {u"QU\r\n JD\nQUJD", "ABCABC"},
        {u"QUJDRA==\n", "ABCD"},
        {u"", ""},
        {u"!!!!", ""},
    };
    for (const Case &c : cases) {
        auto node = Element(u"<Script>" + c.text + u"</Script>");
        ASSERT_TRUE(node);
        Binary blob;
        const bool found = node->GetValue(NameHash(u"any name"), blob);
        EXPECT_EQ(found, !c.bytes.empty()) << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(blob.GetData()), blob.GetSize()), c.bytes);
    }
}

} // namespace
