/*
 * Checks BinaryDeserializer by building small chunk documents in memory or on disk, loading them
 * and reading them back through IDeserializerNode. Most trees come from MovieDocumentWriter, while
 * the malformed ones are spelled out word by word as kind, name hash, payload size and payload.
 * The fixture routes Debug::OnTrace into the global g_traces, so a test can count the messages a
 * load or a read produced; tests clear that list just before the step they measure. The
 * expectations cover lookup rules, untouched outputs after a refusal, lifetimes of nodes and raw
 * text, text hashes, child visits and size checks on damaged input.
 */
#include "tavra/src/BinaryDeserializer.h"

#include "tavra/include/Binary.h"
#include "tavra/include/Debug.h"
#include "tavra/include/NameHash.h"
#include "tests/support/MovieDocumentFolder.h"
#include "tests/support/MovieDocumentWriter.h"
#include "tests/support/TraceCollector.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

using namespace tavra;
using testsupport::Blob;
using testsupport::MovieDocumentEntry;
using testsupport::MovieDocumentFolder;
using testsupport::MovieDocumentNode;
using testsupport::MovieDocumentValue;
using testsupport::MovieDocumentWriter;

namespace {

using testsupport::CollectTrace;
using testsupport::g_traces;



// Gives each test its own folder for document files and collects traces while the test runs. The
// collected list is a global outside the fixture, so it has to be emptied here rather than by
// construction.
class BinaryDeserializerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_traces.clear();
        Debug::OnTrace.Connect(&CollectTrace);
    }
    // Pairs with the Connect in SetUp: OnTrace is reached without a fixture object, so the handler
    // has to be taken off before the next test connects it again.
    void TearDown() override { Debug::OnTrace.Disconnect(&CollectTrace); }

    // Writes the bytes as a file of the folder and loads it.
    bool LoadBytes(BinaryDeserializer &document, const Blob &bytes, const std::string &name = "doc.tavra")
    {
        // The same file has two paths: the host path is used to write it and the engine path to
        // load it. The name is widened one char at a time, which is right for ASCII names only.
        // Reusing a name within a test overwrites the earlier file.
        MovieDocumentWriter::WriteFile(folder.HostPath(name), bytes);
        return document.Load(folder.EnginePath(std::u16string(name.begin(), name.end())).c_str());
    }

    // Writes a one-root document, loads it and returns the root found by its name hash. The
    // document is destroyed on return, so every test that uses this helper also relies on nodes
    // keeping their data alive by themselves. Failures here are EXPECTs because ASSERT cannot
    // leave a function that returns a value; callers therefore check the returned pointer before
    // using it.
    IDeserializerNode::Ptr LoadRoot(const MovieDocumentNode &root)
    {
        auto document = std::make_unique<BinaryDeserializer>();
        IDeserializerNode::Ptr node;
        EXPECT_TRUE(LoadBytes(*document, MovieDocumentWriter::Write(root)));
        EXPECT_TRUE(document->GetChild(NameHash(root.name.c_str()), node));
        return node;
    }

    MovieDocumentFolder folder;
};

// Lays out 32-bit words low byte first, whatever the host's byte order, so 13 becomes 0d 00 00 00.
// Three words make one chunk header: kind, name hash and payload size. For example {1, name, 0} is
// a complete 12-byte node with nothing inside.
Blob U32s(std::initializer_list<uint32_t> words)
{
    Blob out;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(w >> (8 * i)));
    return out;
}

uint32_t H(const char16_t *name)
{
    return NameHash(name);
}

// Reads a value back through the getter of its own type and compares.
struct ValueCheck {
    IDeserializerNode &node;
    uint32_t name;

    // Compares the size before the bytes, because memcmp over the expected length would otherwise
    // read past a blob that came back too short.
    void operator()(const Blob &expected)
    {
        Binary blob;
        ASSERT_TRUE(node.GetValue(name, blob));
        ASSERT_EQ(blob.GetSize(), expected.size());
        EXPECT_EQ(0, std::memcmp(blob.GetData(), expected.data(), expected.size()));
    }
    // Takes the plain value types. Blob and std::u16string go to the non-template overloads, which
    // win over the template on an equal match.
    template <typename T>
    void operator()(const T &expected)
    {
        T actual{};
        ASSERT_TRUE(node.GetValue(name, actual));
        EXPECT_TRUE(actual == expected);
    }
    // Text is read through both getters. The BString is compared over its own reported length,
    // which would expose a wrong length, while the raw pointer is compared up to its first 0 unit.
    void operator()(const std::u16string &expected)
    {
        Bstrlib::BString text;
        ASSERT_TRUE(node.GetValue(name, text));
        EXPECT_EQ(std::u16string(text, size_t(text.length())), expected);
        const char16_t *raw = nullptr;
        ASSERT_TRUE(node.GetValue(name, raw));
        EXPECT_EQ(std::u16string(raw), expected);
    }
};

// Walks the loaded node and its description side by side, recursing into children in document
// order. An ASSERT leaves only the current call, so a mismatch in one subtree does not stop its
// siblings from being compared; the scoped traces then show the path of names to the failure.
void ExpectTree(IDeserializerNode &node, const MovieDocumentNode &expected)
{
    SCOPED_TRACE(std::string(expected.name.begin(), expected.name.end()));
    EXPECT_EQ(node.GetKind(), 16);
    EXPECT_EQ(node.GetName(), NameHash(expected.name.c_str()));

    IDeserializerNode::List children;
    ASSERT_TRUE(node.GetChildren(children));
    std::vector<const MovieDocumentNode *> expectedChildren;
    // emplace does not replace an existing key, so for a repeated name the first value is the one
    // expected, the same rule the reader follows.
    std::map<std::u16string, const MovieDocumentValue *> firstValues;
    for (const MovieDocumentEntry &entry : expected.entries) {
        if (entry.type == MovieDocumentEntry::NodeEntry)
            expectedChildren.push_back(&entry.node[0]);
        else if (entry.type == MovieDocumentEntry::ValueEntry)
            firstValues.emplace(entry.name, &entry.value);
    }
    // The sizes must agree before the loop, which indexes both lists by the same i.
    ASSERT_EQ(children.size(), expectedChildren.size());
    for (size_t i = 0; i < children.size(); ++i)
        ExpectTree(*children[i], *expectedChildren[i]);
    for (const auto &[name, value] : firstValues)
        std::visit(ValueCheck{node, NameHash(name.c_str())}, *value);
}

// Builds the reference tree. It has two children named Scene under Movie, so children have to be
// matched by position and not by name. The script blob contains a 0 byte in the middle, so its
// length must come from the chunk and not from a terminator. The Name text takes nine UTF-16
// units, as its last character needs a surrogate pair.
MovieDocumentNode EveryKind()
{
    MovieDocumentNode scene(u"Scene");
    scene.Value(u"Script", Blob{0x1b, 'L', 'u', 'a', 0, 0xff})
        .Value(u"Position", Vector3(65536, -131072, 7))
        .Value(u"Offset", Vector2(-1, 0x7fffffff))
        .Value(u"UV", RectF(0, 16384, 32768, 65536))
        .Value(u"Bounds", Rect(-5, 6, 640, 480))
        .Value(u"Size", Size(480 << 16, 640 << 16))
        .Value(u"Color", Color(255, 128, 0, 7))
        .Value(u"Name", std::u16string(u"Sc\u00e9ne \u4e2d\U0001F600"))
        .Value(u"Frames", -42)
        .Value(u"Visible", true)
        .Value(u"Hidden", false)
        .Value(u"Empty", std::u16string());
    MovieDocumentNode movie(u"Movie");
    movie.Value(u"Dimensions", Size(480 << 16, 640 << 16))
        .Child(scene)
        .Child(MovieDocumentNode(u"LibraryManager").Child(MovieDocumentNode(u"Library").Value(u"Path", std::u16string(u"lib.tavra"))))
        .Child(MovieDocumentNode(u"Scene").Value(u"Frames", 3));
    return movie;
}

TEST_F(BinaryDeserializerTest, WrittenTreeReadsBackWithEveryValueKind)
{
    const MovieDocumentNode movie = EveryKind();
    BinaryDeserializer document;
    ASSERT_TRUE(LoadBytes(document, MovieDocumentWriter::Write(movie), "home.tavra"));
    EXPECT_EQ(std::u16string(document.directory, size_t(document.directory.length())), folder.EnginePath());

    IDeserializerNode::Ptr root;
    ASSERT_TRUE(document.GetChild(H(u"Movie"), root));
    EXPECT_TRUE(root->directory == document.directory);
    ExpectTree(*root, movie);
    // A well-formed document is read without a single message, neither from the load nor from the
    // value reads in ExpectTree.
    EXPECT_TRUE(g_traces.empty());
}

TEST_F(BinaryDeserializerTest, DocumentLevelLookups)
{
    const Blob bytes = MovieDocumentWriter::Write(
        {MovieDocumentNode(u"Movie").Value(u"A", 1), MovieDocumentNode(u"Other"), MovieDocumentNode(u"Movie").Value(u"A", 2)});
    BinaryDeserializer document;
    ASSERT_TRUE(LoadBytes(document, bytes));

    IDeserializerNode::Ptr node;
    // With three top-level nodes GetRoot yields nothing, and the pointer stays null.
    EXPECT_FALSE(document.GetRoot(node));
    EXPECT_FALSE(node);
    EXPECT_FALSE(document.GetChild(H(u"Missing"), node));
    EXPECT_FALSE(node);

    IDeserializerNode::List movies;
    ASSERT_TRUE(document.GetChildren(H(u"Movie"), movies));
    ASSERT_EQ(movies.size(), 2u);
    int a = 0;
    ASSERT_TRUE(movies[1]->GetValue(H(u"A"), a));
    EXPECT_EQ(a, 2);

    IDeserializerNode::List all;
    ASSERT_TRUE(document.GetChildren(all));
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1]->GetName(), H(u"Other"));
    // Success does not mean that something was found: with no match the call still returns true
    // and the list keeps the three entries it already had. Callers must look at the list itself.
    ASSERT_TRUE(document.GetChildren(H(u"Nothing"), all));
    EXPECT_EQ(all.size(), 3u);
}

// One node mixes values, children and chunks of a third kind under shared names. A lookup has to
// match kind and name together and takes the first such chunk: Twin is both a value (5) and two
// children, and Dup gives 10, not the 99 of kind 3 nor the later 20. Late starts with a 12-byte
// chunk of kind 3, which has to be stepped over by its size to reach the 7.
TEST_F(BinaryDeserializerTest, LookupRulesWithinANode)
{
    MovieDocumentNode movie(u"Movie");
    movie.Value(u"Twin", 5)
        .Child(MovieDocumentNode(u"Twin").Value(u"Order", 1))
        .Value(u"Dup", 10)
        .Raw(3, H(u"Dup"), U32s({99}))
        .Value(u"Dup", 20)
        .Child(MovieDocumentNode(u"Twin").Value(u"Order", 2))
        .Raw(3, H(u"Late"), U32s({1, 2, 3}))
        .Value(u"Late", 7)
        .Raw(2, H(u"AB"), Blob{0x41, 0, 0x42, 0, 0, 0})
        .Raw(2, H(u"Two"), U32s({2}))
        .Raw(2, H(u"One"), U32s({1}))
        .Raw(2, H(u"NoBlob"), Blob{})
        .Child(MovieDocumentNode(u"Leaf"));
    IDeserializerNode::Ptr root = LoadRoot(movie);
    ASSERT_TRUE(root);

    int value = 0;
    EXPECT_TRUE(root->GetValue(H(u"Twin"), value));
    EXPECT_EQ(value, 5);
    IDeserializerNode::Ptr twin;
    ASSERT_TRUE(root->GetChild(H(u"Twin"), twin));
    EXPECT_TRUE(twin->GetValue(H(u"Order"), value));
    EXPECT_EQ(value, 1);
    IDeserializerNode::List twins;
    ASSERT_TRUE(root->GetChildren(H(u"Twin"), twins));
    ASSERT_EQ(twins.size(), 2u);
    EXPECT_TRUE(twins[1]->GetValue(H(u"Order"), value));
    EXPECT_EQ(value, 2);

    EXPECT_TRUE(root->GetValue(H(u"Dup"), value));
    EXPECT_EQ(value, 10);
    EXPECT_TRUE(root->GetValue(H(u"Late"), value));
    EXPECT_EQ(value, 7);

    Bstrlib::BString text;
    ASSERT_TRUE(root->GetValue(H(u"AB"), text));
    EXPECT_TRUE(text == u"AB");

    // flag starts as true so that the false read from the stored 2 must have been written by the
    // call. A non-zero word is therefore not enough to read as true, while 1 is.
    bool flag = true;
    EXPECT_TRUE(root->GetValue(H(u"Two"), flag));
    EXPECT_FALSE(flag);
    EXPECT_TRUE(root->GetValue(H(u"One"), flag));
    EXPECT_TRUE(flag);

    Binary blob;
    // An empty payload counts as no blob: the read fails although a chunk of that name exists.
    EXPECT_FALSE(root->GetValue(H(u"NoBlob"), blob));
    EXPECT_EQ(blob.GetSize(), 0u);

    IDeserializerNode::Ptr leaf;
    ASSERT_TRUE(root->GetChild(H(u"Leaf"), leaf));
    IDeserializerNode::List none;
    // Asking a node without children for its children succeeds with an empty list, so it is not
    // treated as an error.
    EXPECT_TRUE(leaf->GetChildren(none));
    EXPECT_TRUE(none.empty());

    // Misses leave the outputs alone.
    value = 1234;
    Vector3 v(1, 2, 3);
    const char16_t *raw = u"keep";
    EXPECT_FALSE(root->GetValue(H(u"Missing"), value));
    EXPECT_FALSE(root->GetValue(H(u"Missing"), v));
    EXPECT_FALSE(root->GetValue(H(u"Missing"), raw));
    EXPECT_FALSE(root->GetChild(H(u"Missing"), leaf));
    EXPECT_EQ(value, 1234);
    EXPECT_TRUE(v == Vector3(1, 2, 3));
    EXPECT_EQ(std::u16string(raw), u"keep");
    // A failed GetChild does not reset a pointer that was already set; leaf still refers to the
    // node found earlier. Callers have to test the result and not the pointer.
    EXPECT_TRUE(leaf);
}

TEST_F(BinaryDeserializerTest, TrailingBytesAndMinimalDocuments)
{
    BinaryDeserializer document;
    Blob bytes = MovieDocumentWriter::Write(MovieDocumentNode(u"Movie").Value(u"A", 1));
    // Five bytes cannot hold another 12-byte header, so they are ignored after a good chunk
    // instead of failing the load.
    bytes.insert(bytes.end(), {1, 2, 3, 4, 5});
    ASSERT_TRUE(LoadBytes(document, bytes));
    IDeserializerNode::Ptr node;
    EXPECT_TRUE(document.GetChild(H(u"Movie"), node));

    // The smallest document with a node is a bare header with payload size 0.
    ASSERT_TRUE(LoadBytes(document, U32s({1, H(u"Movie"), 0}), "header.tavra"));
    EXPECT_TRUE(document.GetChild(H(u"Movie"), node));
    IDeserializerNode::List children;
    EXPECT_TRUE(node->GetChildren(children));
    EXPECT_TRUE(children.empty());

    // The same document object held a Movie a moment ago. A failed load must leave it empty, so
    // the lookup that follows finds nothing from the previous file.
    EXPECT_FALSE(LoadBytes(document, Blob{}, "empty.tavra"));
    EXPECT_FALSE(document.GetChild(H(u"Movie"), node));
    EXPECT_FALSE(document.Load(nullptr));
    EXPECT_FALSE(document.Load(folder.EnginePath(u"missing.tavra").c_str()));
    EXPECT_FALSE(document.Load(folder.EnginePath().c_str())) << "a folder is not a document";
}

// Holds a node and a raw text pointer across a reload and then across the destruction of the
// document. The raw pointer is read while first is still held, which is the lifetime callers can
// count on here.
TEST_F(BinaryDeserializerTest, NodesAndTextOutliveTheDocumentAndItsReload)
{
    auto document = std::make_unique<BinaryDeserializer>();
    ASSERT_TRUE(LoadBytes(*document, MovieDocumentWriter::Write(MovieDocumentNode(u"Movie").Value(u"Name", std::u16string(u"first")))));
    IDeserializerNode::Ptr first;
    ASSERT_TRUE(document->GetChild(H(u"Movie"), first));
    const char16_t *text = nullptr;
    ASSERT_TRUE(first->GetValue(H(u"Name"), text));

    ASSERT_TRUE(LoadBytes(*document, MovieDocumentWriter::Write(MovieDocumentNode(u"Movie").Value(u"Name", std::u16string(u"second"))), "b.tavra"));
    IDeserializerNode::Ptr second;
    ASSERT_TRUE(document->GetChild(H(u"Movie"), second));
    document.reset();

    Bstrlib::BString name;
    ASSERT_TRUE(second->GetValue(H(u"Name"), name));
    EXPECT_TRUE(name == u"second");
    EXPECT_EQ(std::u16string(text), u"first");
    ASSERT_TRUE(first->GetValue(H(u"Name"), name));
    EXPECT_TRUE(name == u"first");
}

// Sizes in the file are checked, never trusted.
TEST_F(BinaryDeserializerTest, EveryTruncationFailsToLoad)
{
    // The reference tree is a single top-level node spanning the whole file, so any cut either
    // breaks its header or leaves its size larger than what remains. That is why no shorter prefix
    // can pass as a complete document.
    const Blob whole = MovieDocumentWriter::Write(EveryKind());
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        g_traces.clear();
        BinaryDeserializer document;
        const Blob part(whole.begin(), whole.begin() + long(cut));
        EXPECT_FALSE(document.LoadFromMemory(part.data(), part.size(), u"\\m\\cut.tavra"));
        IDeserializerNode::List nodes;
        // After a failed load the document behaves as an empty one: the call succeeds and gives no
        // nodes.
        EXPECT_TRUE(document.GetChildren(nodes));
        EXPECT_TRUE(nodes.empty());
        // Any non-empty prefix must give exactly one trace, so a fault deep in the tree is not
        // reported again for every enclosing node. For the empty input the count is left open.
        if (cut > 0) {
            EXPECT_EQ(g_traces.size(), 1u);
        }
    }
    BinaryDeserializer document;
    EXPECT_TRUE(document.LoadFromMemory(whole.data(), whole.size(), u"\\m\\whole.tavra"));
}

// Each case has one size that exceeds its container, and each must give one trace naming the file
// and leave no node behind.
TEST_F(BinaryDeserializerTest, OversizedChunksFailToLoadWithATrace)
{
    struct Case {
        const char *what;
        Blob bytes;
    };
    const uint32_t movie = H(u"Movie");
    // Sizes are in bytes and exclude the 12-byte header. In "value past its node" the node has 16
    // bytes, the value's header takes 12 and leaves 4, yet it claims 8. In the nested case Scene
    // claims 13 where 24 - 12 = 12 remain. The size near 4 GiB would wrap in 32-bit arithmetic: 12
    // + 0xfffffff8 gives 4, which looks like a position inside the file, so the comparison must
    // not be done on such a sum.
    const Case cases[] = {
        {"top-level node past the file", U32s({1, movie, 13})},
        {"top-level size near 4 GiB", U32s({1, movie, 0xfffffff8u, 0})},
        {"value past its node", U32s({1, movie, 16, 2, H(u"A"), 8, 1})},
        {"unknown kind past its node", U32s({1, movie, 12, 7, 0, 1})},
        {"nested node past its parent", U32s({1, movie, 24, 1, H(u"Scene"), 13, 2, H(u"A"), 0})},
        {"second top-level chunk past the file", U32s({1, movie, 0, 1, movie, 4})},
        {"chunk past the file after a good one", U32s({1, movie, 12, 2, H(u"A"), 0, 2, 0, 100})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        g_traces.clear();
        BinaryDeserializer document;
        EXPECT_FALSE(LoadBytes(document, c.bytes));
        ASSERT_EQ(g_traces.size(), 1u);
        EXPECT_NE(g_traces[0].find(u"doc.tavra"), std::u16string::npos);
        IDeserializerNode::Ptr node;
        EXPECT_FALSE(document.GetChild(movie, node));
    }
}

// Taken as a chunk header, the first three samples have a third word far beyond their length: in
// the UTF-16 one the bytes 76 00 69 00 read as 6881398, with 6 bytes left. The last sample has
// only 4 bytes, too few for a header, and unlike trailing bytes after a good chunk that fails the
// load.
TEST_F(BinaryDeserializerTest, ForeignFilesFailToLoad)
{
    const std::vector<Blob> foreign = {
        Blob{0xff, 0xfe, '<', 0, 'M', 0, 'o', 0, 'v', 0, 'i', 0, 'e', 0, '/', 0, '>', 0},
        Blob{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 1, 0},
        Blob{'<', '?', 'x', 'm', 'l', ' ', 'v', 'e', 'r', 's', 'i', 'o', 'n', '=', '"', '1', '"', '?', '>'},
        Blob{'Q', 'T', 'C', '1'},
    };
    for (const Blob &bytes : foreign) {
        BinaryDeserializer document;
        EXPECT_FALSE(LoadBytes(document, bytes));
    }
}

// Fixed-size types need a payload of exactly their size: an int takes neither 3 nor 5 bytes, and a
// Vector3 does not take two words. The load itself succeeds, since chunk sizes are consistent; the
// mismatch shows only when a value is read as a given type.
TEST_F(BinaryDeserializerTest, MalformedValuesAreRefused)
{
    MovieDocumentNode movie(u"Movie");
    movie.Raw(2, H(u"Short"), Blob{1, 0, 0})
        .Raw(2, H(u"Long"), Blob{1, 0, 0, 0, 0})
        .Raw(2, H(u"Vec"), U32s({1, 2}))
        .Raw(2, H(u"Unterminated"), Blob{'h', 0, 'i', 0})
        .Raw(2, H(u"Odd"), Blob{'h', 0, 'i'});
    IDeserializerNode::Ptr root = LoadRoot(movie);
    ASSERT_TRUE(root);
    g_traces.clear();

    int value = 77;
    bool flag = true;
    Color color(1, 2, 3, 4);
    Vector3 v(1, 2, 3);
    Size size(5, 6);
    EXPECT_FALSE(root->GetValue(H(u"Short"), value));
    EXPECT_FALSE(root->GetValue(H(u"Long"), value));
    EXPECT_FALSE(root->GetValue(H(u"Long"), flag));
    EXPECT_FALSE(root->GetValue(H(u"Short"), color));
    EXPECT_FALSE(root->GetValue(H(u"Vec"), v));
    EXPECT_FALSE(root->GetValue(H(u"Long"), size));
    EXPECT_EQ(value, 77);
    EXPECT_TRUE(flag);
    EXPECT_TRUE(color == Color(1, 2, 3, 4));
    EXPECT_TRUE(v == Vector3(1, 2, 3));
    EXPECT_TRUE(size == Size(5, 6));
    // One trace for each of the six refused reads above. The list was cleared after the load, so
    // only reads are counted.
    EXPECT_EQ(g_traces.size(), 6u);

    // The string ends with the payload; the raw text would run past it.
    Bstrlib::BString text;
    // A BString can be built from a bounded length, so a missing terminator is no obstacle. In the
    // three-byte payload only one whole unit fits, and the leftover half unit is dropped, giving
    // "h". A raw pointer carries no length and is refused in both cases.
    ASSERT_TRUE(root->GetValue(H(u"Unterminated"), text));
    EXPECT_TRUE(text == u"hi");
    ASSERT_TRUE(root->GetValue(H(u"Odd"), text));
    EXPECT_TRUE(text == u"h");
    const char16_t *raw = u"keep";
    EXPECT_FALSE(root->GetValue(H(u"Unterminated"), raw));
    EXPECT_FALSE(root->GetValue(H(u"Odd"), raw));
    EXPECT_EQ(std::u16string(raw), u"keep");
}

TEST_F(BinaryDeserializerTest, RawTextIsAlignedWhereverItsPayloadLies)
{
    // A one-byte blob puts the next payload at an odd offset.
    MovieDocumentNode movie(u"Movie");
    // With 12-byte headers Name's payload starts at 12 + 12 + 1 + 12 = 37. Its eight units with
    // the terminator take 16 bytes, so the payload of Even starts at 53 + 12 = 65. Both are odd
    // offsets, despite the second name.
    movie.Value(u"Odd", Blob{7}).Value(u"Name", std::u16string(u"shifted")).Value(u"Even", std::u16string(u"x"));
    IDeserializerNode::Ptr root = LoadRoot(movie);
    ASSERT_TRUE(root);
    for (const char16_t *name : {u"Name", u"Even"}) {
        const char16_t *first = nullptr;
        const char16_t *again = nullptr;
        ASSERT_TRUE(root->GetValue(H(name), first));
        ASSERT_TRUE(root->GetValue(H(name), again));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % alignof(char16_t), 0u);
        // Equal pointers show that an aligned copy is kept and handed out again, so repeated
        // lookups do not add copies and earlier pointers stay usable.
        EXPECT_EQ(first, again) << "one copy per payload, not one per lookup";
    }
    const char16_t *text = nullptr;
    ASSERT_TRUE(root->GetValue(H(u"Name"), text));
    EXPECT_EQ(std::u16string(text), u"shifted");
}

// Runs each of the four texts into each of the six prior states of the target string, so a
// shortcut for reusing or skipping the old buffer has to hold in all 24 combinations. The 400-unit
// string checks that a longer old text leaves no tail and no old length behind.
TEST_F(BinaryDeserializerTest, TextIntoAStringWhateverItHeldAndWhereverThePayloadLies)
{
    // The blob puts the payloads after it at odd addresses; the long text is longer
    // than what a reader copies on its stack.
    const std::u16string shortText = u"GLESSprite2D";
    const std::u16string longText(300, u'w');
    MovieDocumentNode movie(u"Movie");
    movie.Value(u"Short", shortText)
        .Value(u"Long", longText)
        .Value(u"Shift", Blob{7})
        .Value(u"OddShort", shortText)
        .Value(u"OddLong", longText);
    IDeserializerNode::Ptr root = LoadRoot(movie);
    ASSERT_TRUE(root);
    struct Held {
        const char *what;
        std::u16string text; // empty: a null string; "=": the value's own text
        bool shared;         // another string holds it too, and must keep it
    };
    const Held helds[] = {
        {"a null string", u"", false},
        {"another text alone", u"Group", false},
        {"another text, shared", u"Group", true},
        {"the same text alone", u"=", false},
        {"the same text, shared", u"=", true},
        {"a longer text alone", std::u16string(400, u'q'), false},
    };
    struct Read {
        const char16_t *name;
        const char *what;
        const std::u16string &text;
    };
    const Read reads[] = {
        {u"Short", "a short text", shortText},
        {u"Long", "a long text", longText},
        {u"OddShort", "a short text at an odd address", shortText},
        {u"OddLong", "a long text at an odd address", longText},
    };
    const auto view = [](const Bstrlib::BString &s) {
        return std::u16string(s.view());
    };
    for (const Read &read : reads) {
        for (const Held &held : helds) {
            SCOPED_TRACE(std::string(read.what) + " into " + held.what);
            // The marker "=" is replaced by the text about to be read, which gives the case where
            // the target already equals the result.
            const std::u16string before = held.text == u"=" ? read.text : held.text;
            Bstrlib::BString value = before.empty() ? Bstrlib::BString() : Bstrlib::BString(before);
            // Copying the string gives the old text a second holder. Writing into a shared buffer
            // in place would change other as well, which the check at the end of the loop body
            // would show.
            const Bstrlib::BString other = held.shared ? value : Bstrlib::BString();
            ASSERT_TRUE(root->GetValue(H(read.name), value));
            EXPECT_EQ(view(value), read.text);
            EXPECT_EQ(value.length(), int(read.text.size()));
            if (held.shared) {
                EXPECT_EQ(view(other), before);
            }
        }
    }
}

// GetValueHash must give the same result as reading the raw text and hashing it, including where
// the text stops. Inner holds the units a, 0, b, 0, so only "a" is hashed.
TEST_F(BinaryDeserializerTest, TextHashesMatchTheTextTheyStandFor)
{
    // The blob shifts the texts after it to odd offsets.
    MovieDocumentNode movie(u"Movie");
    movie.Value(u"Even", std::u16string(u"Instance Name"))
        .Value(u"Odd", Blob{7})
        .Value(u"Shifted", std::u16string(u"Position"))
        .Value(u"Empty", std::u16string())
        .Raw(2, H(u"Unterminated"), Blob{'h', 0, 'i', 0})
        .Raw(2, H(u"Cut"), Blob{'h', 0, 'i'})
        .Raw(2, H(u"Inner"), Blob{'a', 0, 0, 0, 'b', 0, 0, 0});
    IDeserializerNode::Ptr root = LoadRoot(movie);
    ASSERT_TRUE(root);
    g_traces.clear();

    for (const char16_t *name : {u"Even", u"Shifted", u"Empty", u"Inner"}) {
        const char16_t *text = nullptr;
        ASSERT_TRUE(root->GetValue(H(name), text));
        // Starts at 1 because the empty text hashes to 0; a call that succeeded without writing
        // would otherwise go unnoticed.
        uint32_t hash = 1;
        ASSERT_TRUE(root->GetValueHash(H(name), hash));
        EXPECT_EQ(hash, NameHash(text));
    }
    uint32_t hash = 0;
    ASSERT_TRUE(root->GetValueHash(H(u"Shifted"), hash));
    EXPECT_EQ(hash, NameHash(u"Position"));
    ASSERT_TRUE(root->GetValueHash(H(u"Empty"), hash));
    EXPECT_EQ(hash, 0u);
    EXPECT_TRUE(g_traces.empty());

    // Refused as the text itself is, with its trace, leaving the output alone.
    hash = 77;
    EXPECT_FALSE(root->GetValueHash(H(u"Unterminated"), hash));
    EXPECT_FALSE(root->GetValueHash(H(u"Cut"), hash));
    EXPECT_FALSE(root->GetValueHash(H(u"Missing"), hash));
    EXPECT_EQ(hash, 77u);
    // Three reads fail but only two leave a trace: a malformed text is reported, while a name that
    // is not there is an ordinary miss.
    EXPECT_EQ(g_traces.size(), 2u);
}

// The hash of a text value for every length and every place of its first 0
// unit, at even and odd offsets: the hash of the units before the 0, refused
// (with a trace) when no 0 comes.
TEST_F(BinaryDeserializerTest, TextHashesForEveryLengthAndEndingMatch)
{
    struct Case {
        std::u16string units;  // the payload's units, 0 wherever the text ends
        bool terminated;
    };
    std::vector<Case> cases;
    const std::u16string letters = u"Instance Name \u00e9\u4e2d";
    // Lengths 0 to 16 give 17 rounds of three terminated payloads: ending at the 0, followed by
    // more text, and followed by a second 0. The unterminated form is skipped for length 0, where
    // the payload would have no units at all, so there are 17 * 3 + 16 = 67 cases.
    for (size_t length = 0; length <= letters.size(); ++length) {
        const std::u16string text = letters.substr(0, length);
        cases.push_back({text + u'\0', true});
        cases.push_back({text + u'\0' + u"tail", true});
        cases.push_back({text + std::u16string(2, u'\0'), true});
        if (length > 0)
            cases.push_back({text, false});
    }
    // The second pass puts a 13-byte chunk (header plus one byte) first. The headers and text
    // payloads after it have even lengths, so the whole set of cases moves to odd offsets
    // together.
    for (int shift = 0; shift < 2; ++shift) {
        MovieDocumentNode movie(u"Movie");
        if (shift)
            movie.Value(u"Odd", Blob{7});
        for (size_t i = 0; i < cases.size(); ++i) {
            Blob bytes;
            for (char16_t unit : cases[i].units) {
                // Low byte first, as in the file: the unit 0x4e2d is stored as 2d 4e.
                bytes.push_back(uint8_t(unit));
                bytes.push_back(uint8_t(unit >> 8));
            }
            // The names are plain numbers used directly as hashes, which keeps the cases distinct
            // and lets the read loop find case i as 1000 + i.
            movie.Raw(2, uint32_t(1000 + i), bytes);
        }
        IDeserializerNode::Ptr root = LoadRoot(movie);
        ASSERT_TRUE(root);
        for (size_t i = 0; i < cases.size(); ++i) {
            const Case &c = cases[i];
            g_traces.clear();
            uint32_t hash = 12345;
            EXPECT_EQ(root->GetValueHash(uint32_t(1000 + i), hash), c.terminated) << "case " << i << ", shift " << shift;
            if (c.terminated) {
                const std::u16string text = c.units.substr(0, c.units.find(u'\0'));
                // The expected hash of an empty text is written as 0 here instead of being taken
                // from NameHash.
                EXPECT_EQ(hash, text.empty() ? 0u : NameHash(text.c_str())) << "case " << i << ", shift " << shift;
                EXPECT_TRUE(g_traces.empty()) << "case " << i;
            } else {
                EXPECT_EQ(hash, 12345u) << "case " << i;
                EXPECT_EQ(g_traces.size(), 1u) << "case " << i;
            }
        }
    }
}

// ForEachChild hands matching children to a callback in document order. The child object may be
// reused for the next match unless the visitor takes a Ptr to it, so a visitor that wants a child
// later has to hold one, and a held child must keep its own contents.
TEST_F(BinaryDeserializerTest, ChildVisitsFollowTheDocumentAndKeepWhatAVisitorHolds)
{
    MovieDocumentNode movie(u"Movie");
    for (int i = 0; i < 4; ++i) {
        movie.Child(std::move(MovieDocumentNode(u"Property").Value(u"Index", i)));
        movie.Child(std::move(MovieDocumentNode(u"Other").Value(u"Index", 10 + i)));
    }
    IDeserializerNode::Ptr root = LoadRoot(movie);
    ASSERT_TRUE(root);

    struct Seen {
        std::vector<int> indexes;
        std::vector<IDeserializerNode::Ptr> kept;
        size_t stopAfter = 100;
    };
    // The lambda captures nothing so that it can be passed as a plain function pointer; its state
    // travels through context.
    const auto visit = [](void *context, IDeserializerNode &child) {
        Seen &seen = *static_cast<Seen *>(context);
        int index = -1;
        EXPECT_EQ(child.GetName(), H(u"Property"));
        EXPECT_TRUE(child.GetValue(H(u"Index"), index));
        seen.indexes.push_back(index);
        // Every other child is kept past its visit.
        if (index % 2 == 0)
            seen.kept.emplace_back(&child);
        // Returning false ends the walk. With the default of 100 the four children are all seen;
        // with stopAfter at 1 the first call already returns false.
        return seen.indexes.size() < seen.stopAfter;
    };

    Seen all;
    EXPECT_TRUE(root->ForEachChild(H(u"Property"), visit, &all));
    EXPECT_EQ(all.indexes, (std::vector<int>{0, 1, 2, 3}));
    ASSERT_EQ(all.kept.size(), 2u);
    EXPECT_NE(all.kept[0], all.kept[1]);
    for (size_t i = 0; i < all.kept.size(); ++i) {
        int index = -1;
        EXPECT_TRUE(all.kept[i]->GetValue(H(u"Index"), index));
        EXPECT_EQ(index, int(2 * i)) << "a kept child still reads as itself";
    }

    Seen first;
    first.stopAfter = 1;
    // Stopping early still counts as success, so the result does not tell whether the walk reached
    // the end.
    EXPECT_TRUE(root->ForEachChild(H(u"Property"), visit, &first));
    EXPECT_EQ(first.indexes, std::vector<int>{0});

    // Later visits of the same node hand over again the node left from earlier
    // ones; what was kept before is not touched by them.
    for (int pass = 0; pass < 2; ++pass) {
        Seen again;
        EXPECT_TRUE(root->ForEachChild(H(u"Property"), visit, &again)) << pass;
        EXPECT_EQ(again.indexes, (std::vector<int>{0, 1, 2, 3})) << pass;
        ASSERT_EQ(again.kept.size(), 2u) << pass;
        // The nodes in all.kept are still held, so a later walk has to use other objects for the
        // same children.
        EXPECT_NE(again.kept[0], all.kept[0]) << pass;
    }
    for (size_t i = 0; i < all.kept.size(); ++i) {
        int index = -1;
        EXPECT_TRUE(all.kept[i]->GetValue(H(u"Index"), index));
        EXPECT_EQ(index, int(2 * i)) << "a kept child still reads as itself after later visits";
    }

    // A visit of the same node from inside a visit walks on its own.
    struct Nested {
        IDeserializerNode *root;
        std::vector<int> outer;
        std::vector<int> inner;
    } nested{root.get(), {}, {}};
    EXPECT_TRUE(root->ForEachChild(
        H(u"Property"),
        [](void *context, IDeserializerNode &child) {
            Nested &n = *static_cast<Nested *>(context);
            int index = -1;
            EXPECT_TRUE(child.GetValue(H(u"Index"), index));
            n.outer.push_back(index);
            // The inner walk starts while the outer one stands at child 1. It must see all four
            // children, and the outer walk must then go on with 2 and 3, so the two cannot share a
            // position or a child object.
            if (index == 1) {
                EXPECT_TRUE(n.root->ForEachChild(
                    H(u"Property"),
                    [](void *inner, IDeserializerNode &other) {
                        int value = -1;
                        EXPECT_TRUE(other.GetValue(H(u"Index"), value));
                        static_cast<Nested *>(inner)->inner.push_back(value);
                        return true;
                    },
                    &n));
            }
            // The inner walk left this child as it was.
            int after = -1;
            EXPECT_TRUE(child.GetValue(H(u"Index"), after));
            EXPECT_EQ(after, index);
            return true;
        },
        &nested));
    EXPECT_EQ(nested.outer, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(nested.inner, (std::vector<int>{0, 1, 2, 3}));

    Seen none;
    EXPECT_TRUE(root->ForEachChild(H(u"Missing"), visit, &none));
    EXPECT_TRUE(none.indexes.empty());
}

// A node visited all through remembers which child names it holds; lookups
// after that must still find every child, and only for the window it was for.
TEST_F(BinaryDeserializerTest, ChildLookupsAfterAVisitFindWhatTheNodeHolds)
{
    // A name that falls on the same bit as "Children" without being it.
    const uint32_t alias = H(u"Children") ^ 64u;
    MovieDocumentNode movie(u"Movie");
    for (int i = 0; i < 4; ++i) {
        MovieDocumentNode property(u"Property");
        property.Value(u"Index", i);
        // Only properties 1 and 3 get a child named Children, so neighbouring siblings differ in
        // what a lookup should find.
        if (i % 2 == 1)
            property.Child(MovieDocumentNode(u"Children"));
        movie.Child(std::move(property));
    }
    movie.Raw(1, alias, Blob{});
    movie.Child(MovieDocumentNode(u"Leaf"));
    IDeserializerNode::Ptr root = LoadRoot(movie);
    ASSERT_TRUE(root);

    const auto ignore = [](void *, IDeserializerNode &) {
        return true;
    };
    const auto stop = [](void *, IDeserializerNode &) {
        return false;
    };

    // A visit stopped early has not seen the rest of the node.
    EXPECT_TRUE(root->ForEachChild(H(u"Property"), stop, nullptr));
    IDeserializerNode::Ptr found;
    // Leaf comes after the four properties, so the stopped walk did not reach it. Treating the
    // names seen so far as complete would wrongly report it missing.
    EXPECT_TRUE(root->GetChild(H(u"Leaf"), found));

    // Each child handed over is asked for its "Children", then visited through:
    // a node moved on to the next chunk forgets what the last one held.
    struct Seen {
        std::vector<int> withChildren;
    } seen;
    EXPECT_TRUE(root->ForEachChild(
        H(u"Property"),
        [](void *context, IDeserializerNode &child) {
            int index = -1;
            EXPECT_TRUE(child.GetValue(H(u"Index"), index));
            IDeserializerNode::Ptr children;
            if (child.GetChild(H(u"Children"), children) && children)
                static_cast<Seen *>(context)->withChildren.push_back(index);
            // No such grandchild exists, so this walk runs through the whole child and lets it
            // remember its names. If property 0's record, which lacks Children, stayed with the
            // reused node, the lookup in property 1 would fail and the list would not be {1, 3}.
            EXPECT_TRUE(child.ForEachChild(
                H(u"Property"), [](void *, IDeserializerNode &) { return true; }, nullptr));
            return true;
        },
        &seen));
    EXPECT_EQ(seen.withChildren, (std::vector<int>{1, 3}));

    EXPECT_TRUE(root->ForEachChild(H(u"Property"), ignore, nullptr));
    EXPECT_TRUE(root->GetChild(H(u"Leaf"), found));
    EXPECT_TRUE(root->GetChild(H(u"Property"), found));
    EXPECT_TRUE(root->GetChild(alias, found));
    // A miss leaves the pointer as it was, so it has to be cleared first for the final check on
    // found to mean anything.
    found.reset();
    EXPECT_FALSE(root->GetChild(H(u"Children"), found)) << "its bit is set by another name";
    EXPECT_FALSE(root->GetChild(H(u"Missing"), found));
    EXPECT_FALSE(found);
}

// Nests 200000 nodes in 2400000 bytes, each holding just the next one. A size check that called
// itself per level would need that many stack frames, so the load has to walk the levels in a
// loop.
TEST_F(BinaryDeserializerTest, DeepNestingLoadsWithoutRecursion)
{
    const uint32_t depth = 200000;
    Blob bytes;
    bytes.reserve(depth * 12);
    for (uint32_t level = 0; level < depth; ++level) {
        // A node's size covers all headers inside it: level 0 holds 199999 * 12 = 2399988 bytes
        // and the innermost holds 0. The level number serves as the name hash.
        const Blob header = U32s({1, level, (depth - 1 - level) * 12});
        bytes.insert(bytes.end(), header.begin(), header.end());
    }
    BinaryDeserializer document;
    ASSERT_TRUE(document.LoadFromMemory(bytes.data(), bytes.size(), u"deep.tavra"));
    IDeserializerNode::Ptr node;
    ASSERT_TRUE(document.GetChild(0, node));
    // The result goes into the same pointer the call is made through, so storing the child can
    // drop the last outside reference to the parent being searched.
    for (uint32_t level = 1; level < 5; ++level)
        ASSERT_TRUE(node->GetChild(level, node));

    bytes[bytes.size() - 4] = 1; // the innermost node claims a byte that is not there
    EXPECT_FALSE(document.LoadFromMemory(bytes.data(), bytes.size(), u"deep.tavra"));
}

} // namespace
