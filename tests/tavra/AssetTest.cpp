// The asset base: loading a tree from a written document, attaching and
// detaching with the load/unload events in order, the frame window, lookup by
// instance name and the type test.
#include "tavra/include/Asset.h"
#include "tavra/include/ChildList.h"
#include "tavra/include/Movie.h"
#include "tavra/include/MovieClip.h"
#include "tavra/include/NameHash.h"
#include "tavra/include/Platform.h"
#include "tavra/include/UpdateContext.h"
#include "tavra/src/BinaryDeserializer.h"
#include "tests/support/MovieDocumentWriter.h"
#include "tests/support/MovieDocumentBuilders.h"

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::Property;
using testsupport::Object;
using testsupport::Children;

using tavra::Asset;
using tavra::IDeserializerNode;
using tavra::ObjectContext;
using tavra::UpdateContext;
using testsupport::MovieDocumentNode;
using testsupport::MovieDocumentWriter;

// The constructor raises this count and the destructor lowers it. Tests that look for leaks
// compare it before and after a load, or expect it to return to 0.
int g_live = 0;
// Entries have the form "load name". An asset without an instance name therefore leaves "load "
// with a trailing space.
std::vector<std::string> g_events;

std::string NameOf(const Asset *asset)
{
    const Bstrlib::BString name = asset->GetInstanceName();
    // Each UTF-16 unit is narrowed to one char, which is enough for the ASCII names used in these
    // tests.
    return std::string(name.view().begin(), name.view().end());
}

void Record(const char *what, lodrin::SwigScriptObject object)
{
    // The cast holds only while the script object's pointer was stored as an `Asset` pointer.
    // `Item` keeps the base class's script object, so its handlers can share this function.
    g_events.push_back(std::string(what) + " " + NameOf(static_cast<Asset *>(object.object)));
}

// An asset of a given type that can hold node children when it is a "Node".
class Item : public Asset {
public:
    explicit Item(const char16_t *type)
    {
        AddType(type);
        SetTypeName(type);
        // Only a "Node" item registers a list for node children. "Plain" and "Behavior" items have
        // none, which is what the stray-child test builds on. The list works on the `nodes`
        // vector, so tests can read there what was taken.
        if (TypeOf(u"Node"))
            RegisterList(Bstrlib::BString(u"Node"), std::make_shared<tavra::ChildList<Item>>(nodes));
        onLoad.Connect(+[](lodrin::SwigScriptObject o) { Record("load", o); });
        onUnload.Connect(+[](lodrin::SwigScriptObject o) { Record("unload", o); });
        onDetached.Connect(+[](lodrin::SwigScriptObject o) { Record("detached", o); });
        ++g_live;
    }
    ~Item() override
    {
        // An item owns the children in `nodes`. A child that is detached has to leave the vector
        // first, or it would be deleted here as well as by its new owner. Behaviours are not kept
        // in this vector.
        for (Item *node : nodes)
            delete node;
        --g_live;
    }

    bool OnChildAttached(Asset *child) override
    {
        // Behaviours are reported here as well as nodes, so the count can exceed `nodes.size()`.
        // In the sample tree it is 3 for the root: script, a and b.
        childAttached.push_back(child);
        return Asset::OnChildAttached(child);
    }
    bool Load(IDeserializerNode::Ptr &node, tavra::Movie *movie) override
    {
        // With `failLoad` set the base load is not called at all, so the item fails before it has
        // read a name or children.
        return !failLoad && Asset::Load(node, movie);
    }
    using Asset::Load;

    // An index past the end gives null instead of reading outside the vector.
    Item *Node(size_t i) const { return i < nodes.size() ? nodes[i] : nullptr; }

    std::vector<Item *> nodes;
    std::vector<Asset *> childAttached;
    bool failLoad = false;
};

// Stands in for the plug-ins that create assets by type name. A false answer with `out` untouched
// means the type is unknown, as for "Sprite3000" in the sample tree.
class FakePlatform : public tavra::Platform {
public:
    bool CreateAsset(const Bstrlib::BString &typeName, Asset *&out) override
    {
        const std::u16string type(typeName.view());
        if (type != u"Behavior" && type != u"Node" && type != u"Plain" && type != u"Failing")
            return false;
        // A "Failing" item is built as a "Node", so the root's list would accept it and only its
        // failed load keeps it out of the tree.
        auto *item = new Item(type == u"Failing" ? u"Node" : type.c_str());
        item->failLoad = type == u"Failing";
        out = item;
        return true;
    }
};

class TestMovie : public tavra::Movie {
public:
    // The base member is set directly, so passing null makes a movie that has no platform.
    explicit TestMovie(tavra::Platform *platform) { m_platform = platform; }
    void SetMouse(int x, int y)
    {
        m_mouseX = x;
        m_mouseY = y;
    }
};




// Holds the movie and clip that trees are attached to. Assets declared in a test body are
// destroyed before these members, so an attached tree does not outlive what it points to.
class AssetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_live = 0;
        g_events.clear();
    }

    // The top-level node of a document holding the description.
    IDeserializerNode::Ptr Document(const MovieDocumentNode &root)
    {
        // The description is written to bytes and read back, so tests exercise the real reader.
        // The returned node is used after the bytes and the reader have left scope, so it must not
        // depend on either of them.
        const testsupport::Blob bytes = MovieDocumentWriter::Write(root);
        tavra::BinaryDeserializer reader;
        IDeserializerNode::Ptr node;
        EXPECT_TRUE(reader.LoadFromMemory(bytes.data(), bytes.size(), u"\\test.tavra"));
        // The lookup uses the hash of the root's own name, so it works alike for a "Scene" root
        // and for a single "Object".
        EXPECT_TRUE(reader.GetChild(NameHash(root.name.c_str()), node));
        return node;
    }

    // A scene-like tree:
    //   root { script (Behavior), a [frames 2-4] { a1 }, (unknown type), b [invisible] }
    MovieDocumentNode SampleTree()
    {
        MovieDocumentNode a = Object(u"Node", u"a");
        a.Child(Property(u"In Frame", 2)).Child(Property(u"Duration", 3)).Child(Children({Object(u"Node", u"a1")}));
        MovieDocumentNode b = Object(u"Node", u"b");
        b.Child(Property(u"Visible", false));
        MovieDocumentNode root(u"Scene");
        root.Child(Property(u"Instance Name", u"root"))
            .Child(Children({Object(u"Behavior", u"script"), std::move(a), Object(u"Sprite3000", u"unknown"),
                             std::move(b)}));
        return root;
    }

    // Attaches the root under the test clip and movie.
    void AttachRoot(Asset &root)
    {
        // No script state is set in this context; the events are observed through the native
        // handlers that `Item` connects.
        ObjectContext context;
        context.movie = &movie;
        context.clip = &clip;
        // A failed ASSERT in a helper leaves only the helper. The calling test goes on, and later
        // checks may fail as a consequence.
        ASSERT_TRUE(root.OnAttached(context));
    }

    // Assets take the frame from the clip and not from the update context, so the frame must be
    // set before the update.
    void UpdateAt(Asset &root, int frame)
    {
        clip.SetCurrentFrame(frame);
        UpdateContext context;
        root.Update(context);
    }

    // Has to stay above `movie`: members are initialised in declaration order, and the initialiser
    // of `movie` reads this pointer.
    FakePlatform *platform = new FakePlatform;
    TestMovie movie{platform};
    tavra::MovieClip clip;
};

TEST_F(AssetTest, LoadsATreeFromADocument)
{
    Item root(u"Node");
    IDeserializerNode::Ptr node = Document(SampleTree());
    ASSERT_TRUE(root.Load(node, &movie));

    EXPECT_EQ(NameOf(&root), "root");
    ASSERT_EQ(root.GetBehaviors().size(), 1u);
    EXPECT_EQ(NameOf(root.GetBehaviors()[0]), "script");
    EXPECT_TRUE(root.GetBehaviors()[0]->TypeOf(u"Behavior"));
    ASSERT_EQ(root.nodes.size(), 2u) << "the unknown type is skipped";
    EXPECT_EQ(NameOf(root.Node(0)), "a");
    EXPECT_EQ(NameOf(root.Node(1)), "b");
    EXPECT_EQ(root.Node(0)->GetInFrame(), 2);
    EXPECT_EQ(root.Node(0)->GetDuration(), 3);
    EXPECT_TRUE(root.Node(0)->GetVisible());
    EXPECT_FALSE(root.Node(1)->GetVisible());
    // The description of b gives neither value, so the defaults of a new asset remain: in frame 1
    // and duration 40.
    EXPECT_EQ(root.Node(1)->GetInFrame(), 1);
    EXPECT_EQ(root.Node(1)->GetDuration(), 40);
    ASSERT_EQ(root.Node(0)->nodes.size(), 1u);
    EXPECT_EQ(NameOf(root.Node(0)->Node(0)), "a1");
    // Script, a and b are reported to the root. The grandchild a1 is reported to a, and the
    // unknown type never became an asset.
    EXPECT_EQ(root.childAttached.size(), 3u);

    EXPECT_EQ(root.Node(0)->GetParent(), nullptr) << "loading only builds the tree";
    EXPECT_EQ(g_live, 5) << "root and four children";
}

TEST_F(AssetTest, TypeTestAnswersToEveryClassName)
{
    Item node(u"Node");
    struct Case {
        const char16_t *name;
        bool expected;
    } cases[] = {{u"Asset", true}, {u"Node", true}, {u"node", false}, {u"Behavior", false},
                 {u"", false},     {nullptr, false}};
    // The match is exact and case-sensitive, and an empty or null name answers false.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(node.TypeOf(cases[i].name), cases[i].expected) << "case " << i;
    EXPECT_EQ(std::u16string(node.GetTypeName()), u"Node");
    EXPECT_TRUE(clip.TypeOf(u"SceneGraphObject"));
    EXPECT_TRUE(clip.TypeOf(u"MovieClip"));
    EXPECT_EQ(std::u16string(clip.GetTypeName()), u"MovieClip");
}

TEST_F(AssetTest, LoadFailuresStopTheLoadAndDeleteTheFailingChild)
{
    MovieDocumentNode untyped(u"Scene");
    // The middle object has no "Type" value, so the load ends there. "first" is already in the
    // list and "third" is never reached.
    untyped.Child(Children({Object(u"Node", u"first"), MovieDocumentNode(u"Object"), Object(u"Node", u"third")}));
    Item root(u"Node");
    IDeserializerNode::Ptr node = Document(untyped);
    EXPECT_FALSE(root.Load(node, &movie)) << "an object without \"Type\"";
    ASSERT_EQ(root.nodes.size(), 1u) << "what was added before stays";
    EXPECT_EQ(NameOf(root.Node(0)), "first");

    MovieDocumentNode failing(u"Scene");
    failing.Child(Children({Object(u"Node", u"first"), Object(u"Failing", u"bad"), Object(u"Node", u"third")}));
    Item other(u"Node");
    node = Document(failing);
    // Taken after `other` was built, so the expected increase of 1 is "first" alone. "bad" was
    // created and deleted again, and "third" was never created.
    const int live = g_live;
    EXPECT_FALSE(other.Load(node, &movie));
    EXPECT_EQ(other.nodes.size(), 1u);
    EXPECT_EQ(g_live, live + 1) << "the child whose load failed is deleted";
}

TEST_F(AssetTest, AChildThatNoListTakesIsDeletedNotLeaked)
{
    MovieDocumentNode doc(u"Scene");
    doc.Child(Children({Object(u"Node", u"stray"), Object(u"Behavior", u"kept")}));
    // A "Plain" item has no list for the "Node" child. The behaviour needs no registered list,
    // because the base class keeps behaviours itself.
    Item plain(u"Plain");
    IDeserializerNode::Ptr node = Document(doc);
    const int live = g_live;
    // A child that finds no list is dropped without failing the load, unlike a child whose own
    // load fails.
    EXPECT_TRUE(plain.Load(node, &movie));
    EXPECT_EQ(g_live, live + 1) << "only the behaviour lives on";
    ASSERT_EQ(plain.childAttached.size(), 1u);
    EXPECT_EQ(NameOf(plain.childAttached[0]), "kept");
}

TEST_F(AssetTest, StaticLoadAnswersWhetherAnAssetWasCreated)
{
    Asset *created = nullptr;
    IDeserializerNode::Ptr node = Document(Object(u"Node", u"made"));
    // The static form reads the type from the node itself and creates the asset, where the member
    // form fills an asset that already exists.
    ASSERT_TRUE(Asset::Load(node, &movie, &created));
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(NameOf(created), "made");
    // The created asset belongs to the caller. Without this delete the final check for 0 live
    // items would fail.
    delete created;

    // A marker address that is only compared and never dereferenced. Unlike null, it tells an
    // untouched out-parameter from one that was reset.
    Asset *untouched = reinterpret_cast<Asset *>(0x1);
    node = Document(Object(u"Sprite3000", u"unknown"));
    EXPECT_FALSE(Asset::Load(node, &movie, &untouched)) << "no plug-in knows the type";
    EXPECT_EQ(untouched, reinterpret_cast<Asset *>(0x1));

    TestMovie bare(nullptr);
    node = Document(Object(u"Node", u"made"));
    EXPECT_FALSE(Asset::Load(node, &bare, &created)) << "a movie without platform creates nothing";
    EXPECT_FALSE(Asset::Load(node, nullptr, &created));
    EXPECT_FALSE(Asset::Load(node, &movie, nullptr));

    node = Document(MovieDocumentNode(u"Object"));
    EXPECT_FALSE(Asset::Load(node, &movie, &created)) << "no \"Type\"";
    // Also covers the call with a null out-parameter: a failed call must not leave behind an asset
    // that nobody can delete.
    EXPECT_EQ(g_live, 0);
}

TEST_F(AssetTest, AttachUpdateAndDetachDeliverTheEventsInOrder)
{
    Item root(u"Node");
    IDeserializerNode::Ptr node = Document(SampleTree());
    ASSERT_TRUE(root.Load(node, &movie));
    AttachRoot(root);
    Item *a = root.Node(0);
    // Loading left the parent links null; attaching the root sets parent, movie and clip down
    // through the grandchildren.
    EXPECT_EQ(a->GetParent(), &root);
    EXPECT_EQ(a->Node(0)->GetParent(), a);
    EXPECT_EQ(a->Node(0)->GetMovie(), &movie);
    EXPECT_EQ(a->Node(0)->GetMovieClip(), &clip);
    EXPECT_TRUE(g_events.empty()) << "attaching loads nothing";

    // Frame 1 lies before a's window of 2 to 4, so a is skipped. So is a1, although its own
    // default window already starts at 1. The behaviour loads before the node children.
    UpdateAt(root, 1);
    EXPECT_EQ(g_events, (std::vector<std::string>{"load root", "load script", "load b"}));
    g_events.clear();
    // Once a is live its children are updated too, so a1 loads in the same update, after its
    // parent. Assets loaded at frame 1 give no second event.
    UpdateAt(root, 2);
    EXPECT_EQ(g_events, (std::vector<std::string>{"load a", "load a1"}));
    g_events.clear();

    // Each asset gets "unload" and then "detached" before its children are visited, and behaviours
    // come before nodes. The links are cleared down to the grandchildren.
    EXPECT_TRUE(root.OnDetached());
    EXPECT_EQ(g_events, (std::vector<std::string>{"unload root", "detached root", "unload script", "detached script",
                                                  "unload a", "detached a", "unload a1", "detached a1", "unload b",
                                                  "detached b"}));
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(a->Node(0)->GetMovie(), nullptr);
    EXPECT_FALSE(a->IsLoaded());
}

TEST_F(AssetTest, UpdatesOnlyInsideTheFrameWindow)
{
    Item root(u"Node");
    // Allocated on the heap because the root's destructor deletes whatever is in its `nodes`.
    auto *windowed = new Item(u"Node");
    auto *inner = new Item(u"Node");
    windowed->SetInstanceName(u"w");
    inner->SetInstanceName(u"inner");
    windowed->SetInFrame(2);
    windowed->SetDuration(3);
    windowed->Attach(inner);
    root.Attach(windowed);
    AttachRoot(root);
    int updates = 0;
    // The address of `updates` is bound as the handler's first argument, so a captureless lambda
    // can still count into a local.
    windowed->onUpdate.Connect(&updates, +[](int *n, lodrin::SwigScriptObject) { ++*n; });

    std::vector<std::string> perFrame;
    for (int frame = 1; frame <= 6; ++frame) {
        g_events.clear();
        UpdateAt(root, frame);
        std::string line;
        // The root has no instance name, so its own event at frame 1 is just "load ". Leaving it
        // out makes the first line empty.
        for (const std::string &e : g_events)
            if (e != "load ")
                line += e + ";";
        perFrame.push_back(line);
    }
    // The window runs from the in frame up to, but not including, in frame plus duration: 2 + 3 =
    // 5, so frames 2, 3 and 4 are live and the unload comes at 5. The inner asset gets no unload
    // event when its parent's window closes.
    EXPECT_EQ(perFrame, (std::vector<std::string>{"", "load w;load inner;", "", "", "unload w;", ""}));
    // Frames 2, 3 and 4 count, so the update that loads the asset also fires `onUpdate`.
    EXPECT_EQ(updates, 3);

    g_events.clear();
    UpdateAt(root, 2);
    // Only w loads again. The inner asset was not unloaded at frame 5, so it has nothing to load
    // here.
    EXPECT_EQ(g_events, (std::vector<std::string>{"load w"})) << "wrapping into the window loads again";

    // The window moves to frames 5 to 7, which leaves the loaded asset outside it at frame 3.
    windowed->SetInFrame(5);
    g_events.clear();
    UpdateAt(root, 3);
    EXPECT_EQ(g_events, (std::vector<std::string>{"unload w"})) << "the change takes effect at the next update";
}

TEST_F(AssetTest, ZeroDurationIsNeverLive)
{
    Item root(u"Node");
    auto *never = new Item(u"Node");
    auto *inner = new Item(u"Node");
    // In frame 1 plus duration 0 ends the window where it starts, so even frame 1 is outside. The
    // loop covers frames 0 to 3 to include both sides of it.
    never->SetDuration(0);
    never->Attach(inner);
    root.Attach(never);
    AttachRoot(root);
    for (int frame = 0; frame < 4; ++frame)
        UpdateAt(root, frame);
    EXPECT_FALSE(never->IsLoaded());
    EXPECT_FALSE(inner->IsLoaded()) << "its children are never updated";
}

TEST_F(AssetTest, VisibilityFollowsTheAncestors)
{
    Item root(u"Node");
    auto *hidden = new Item(u"Node");
    auto *inner = new Item(u"Node");
    hidden->SetVisible(false);
    hidden->Attach(inner);
    root.Attach(hidden);
    AttachRoot(root);
    // The effective flags are read after an update, both here and after the change below. The
    // inner asset's flag comes out false because its own true is combined with its parent's false.
    UpdateAt(root, 1);
    EXPECT_TRUE(root.GetEffectiveVisibility());
    EXPECT_FALSE(hidden->GetEffectiveVisibility());
    EXPECT_FALSE(inner->GetEffectiveVisibility()) << "visible itself, hidden by its parent";
    EXPECT_TRUE(inner->GetVisible());
    EXPECT_FALSE(inner->CalculateImmediateVisibility());
    EXPECT_TRUE(root.CalculateImmediateVisibility());

    hidden->SetVisible(true);
    UpdateAt(root, 1);
    EXPECT_TRUE(inner->GetEffectiveVisibility());
    EXPECT_TRUE(inner->CalculateImmediateVisibility());
}

// The tree is self { a { x }, b { self } }, where b is also named "x". Each name occurs twice, so
// the result shows the search order and not merely that a match exists.
TEST_F(AssetTest, FindFirstIsDepthFirstAndPrefersItself)
{
    Item root(u"Node");
    auto *a = new Item(u"Node");
    auto *deep = new Item(u"Node");
    auto *b = new Item(u"Node");
    root.SetInstanceName(u"self");
    a->SetInstanceName(u"a");
    deep->SetInstanceName(u"x");
    b->SetInstanceName(u"x");
    a->Attach(deep);
    root.Attach(a);
    root.Attach(b);
    auto *selfNamed = new Item(u"Node");
    // A second "self" deep in the tree would be found first if children were searched before the
    // asset itself.
    selfNamed->SetInstanceName(u"self");
    b->Attach(selfNamed);

    Asset *found = nullptr;
    ASSERT_TRUE(root.FindFirst(u"x", &found));
    EXPECT_EQ(found, deep) << "pre-order: a's subtree before b";
    ASSERT_TRUE(root.FindFirst(u"self", &found));
    EXPECT_EQ(found, &root);
    // Set to a known non-null value first, so that a failed search which cleared the pointer would
    // show.
    found = &root;
    EXPECT_FALSE(root.FindFirst(u"nobody", &found));
    EXPECT_EQ(found, &root) << "the out-parameter is left alone";
}

TEST_F(AssetTest, DetachHandsTheChildBack)
{
    Item root(u"Node");
    auto *child = new Item(u"Node");
    child->SetInstanceName(u"c");
    root.Attach(child);
    AttachRoot(root);
    UpdateAt(root, 1);
    g_events.clear();

    // Detaching fires both events and takes the child out of `nodes`, so the root no longer
    // deletes it and the caller has to look after it.
    EXPECT_TRUE(root.Detach(child));
    EXPECT_EQ(g_events, (std::vector<std::string>{"unload c", "detached c"}));
    EXPECT_TRUE(root.nodes.empty());
    EXPECT_FALSE(root.Detach(child)) << "no longer a child";

    Item other(u"Node");
    // Attaching hands the child to `other`, whose destructor deletes it.
    EXPECT_TRUE(other.Attach(child)) << "a detached asset may be attached again";
    EXPECT_EQ(child->GetParent(), &other);
}

TEST_F(AssetTest, MousePositionComesFromTheMovie)
{
    Item root(u"Node");
    // Without a movie the position reads 0. After attaching, the value set later on the movie is
    // seen, so it is fetched at the time of the call and not copied when attaching.
    EXPECT_EQ(root.GetMouseX(), 0);
    AttachRoot(root);
    movie.SetMouse(12, -7);
    EXPECT_EQ(root.GetMouseX(), 12);
    EXPECT_EQ(root.GetMouseY(), -7);
}

TEST_F(AssetTest, ACopyIsABlankAsset)
{
    Item original(u"Node");
    original.SetInstanceName(u"orig");
    // Copying into an `Asset` takes only the base part of the item, so this exercises the base
    // class's copy constructor.
    const Asset copy(original);
    EXPECT_EQ(copy.GetTypeList().GetTypes().size(), 0u);
    EXPECT_FALSE(copy.TypeOf(u"Asset"));
    EXPECT_EQ(copy.GetTypeName(), nullptr);
    // The fields are zero rather than the defaults of a new asset: false, 0 and 0 here, against
    // true, 1 and 40 for `fresh` below.
    EXPECT_FALSE(copy.GetVisible());
    EXPECT_EQ(copy.GetInFrame(), 0);
    EXPECT_EQ(copy.GetDuration(), 0);
    EXPECT_TRUE(copy.GetInstanceName().view().empty());
    EXPECT_TRUE(copy.GetAssetLists().empty());
    EXPECT_EQ(const_cast<Asset &>(copy).GetPropertyList()->GetCount(), 0);

    const Item fresh(u"Node");
    // `Item` adds no properties of its own, so the five come from the `Asset` constructor, while
    // the copy above has none.
    EXPECT_EQ(const_cast<Item &>(fresh).GetPropertyList()->GetCount(), 5);
    EXPECT_TRUE(fresh.GetVisible());
    EXPECT_EQ(fresh.GetInFrame(), 1);
    EXPECT_EQ(fresh.GetDuration(), 40);
}

} // namespace
