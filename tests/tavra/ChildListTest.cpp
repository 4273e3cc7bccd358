// Child lists by type: per-type order, and structural changes made while a list
// updates its own children (deferred to the end of the pass).
#include "tavra/include/Asset.h"
#include "tavra/include/ChildList.h"
#include "tavra/include/Debug.h"
#include "tavra/include/MovieClip.h"
#include "tavra/include/UpdateContext.h"
#include "tests/support/TraceCollector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using testsupport::CollectTrace;
using testsupport::g_traces;

using tavra::Asset;
using tavra::ObjectContext;
using tavra::UpdateContext;

// Shared by the probes of a test in call order, as entries such as "attach n1" or "update n1".
// Tests clear it before the step they want to look at.
std::vector<std::string> g_log;


// Logs its attach, detach and update; runs an action once inside its next update.
class Probe : public Asset {
public:
    // The type name decides which list of a parent accepts the probe, so the same class can stand
    // for a node, a behaviour or a type that nobody takes.
    explicit Probe(std::string label, const char16_t *type = u"Probe") : label(std::move(label))
    {
        AddType(type);
        SetTypeName(type);
        ++s_live;
    }
    ~Probe() override { --s_live; }

    // Logs first, then runs the action, then lets the base class update the children. A parent
    // therefore appears in the log before its children, and an action run by a child happens while
    // the parent's list is in the middle of its pass.
    void Update(UpdateContext &context) override
    {
        g_log.push_back("update " + label);
        // One-shot: the action may outlive nothing it captured.
        if (auto once = std::exchange(action, nullptr))
            once();
        Asset::Update(context);
    }
    // Logged before the base call, so a parent's entry precedes those of the children it attaches
    // in turn.
    bool OnAttached(ObjectContext context) override
    {
        g_log.push_back("attach " + label);
        return Asset::OnAttached(context);
    }
    bool OnDetached() override
    {
        g_log.push_back("detach " + label);
        return Asset::OnDetached();
    }

    std::string label;
    // Empty except when a test sets it. It is taken out before it is called, so a second pass
    // doesn't repeat the change.
    std::function<void()> action;
    // Counts constructed minus destroyed probes, derived classes included, to let tests see who
    // deleted what.
    static inline int s_live = 0;
};

// Keeps node children besides its behaviours, as clips and nodes do.
class Holder : public Probe {
public:
    // The list is built over the nodes member, so what Attach accepts shows up directly in that
    // vector. No Behavior list is registered here; that one comes with the base class.
    explicit Holder(std::string label) : Probe(std::move(label), u"Holder")
    {
        RegisterList(Bstrlib::BString(u"Node"), std::make_shared<tavra::ChildList<Probe>>(nodes));
    }
    // Deletes whatever is still in the sequence. Nodes left attached must therefore come from new,
    // and a probe on the stack may be offered only where it is refused.
    ~Holder() override
    {
        for (Probe *node : nodes)
            delete node;
    }

    // Finds the list by its registered name and returns a borrowed pointer, or null if there is
    // none. Tests use it to call the list directly instead of going through the holder.
    tavra::AssetList *NodeList() const
    {
        for (const auto &[name, list] : GetAssetLists())
            if (name == u"Node")
                return list.get();
        return nullptr;
    }

    std::vector<Probe *> nodes;
};

// The caller owns the result until it is attached; from then on the holder's destructor deletes
// it, unless it is detached first.
Probe *MakeNode(const std::string &label)
{
    return new Probe(label, u"Node");
}

Probe *MakeBehavior(const std::string &label)
{
    return new Probe(label, u"Behavior");
}

std::vector<std::string> Labels(const std::vector<Probe *> &children)
{
    std::vector<std::string> out;
    for (Probe *child : children)
        out.push_back(child->label);
    return out;
}

// The behaviours are kept as Asset pointers. The cast is valid because these tests attach nothing
// but probes.
std::vector<std::string> Labels(const std::vector<Asset *> &children)
{
    std::vector<std::string> out;
    for (Asset *child : children)
        out.push_back(static_cast<Probe *>(child)->label);
    return out;
}

// Keeps the entries that begin with "update " and cuts off those seven characters: "update n1"
// gives "n1", while "attach n1" is dropped.
std::vector<std::string> Updates()
{
    std::vector<std::string> out;
    for (const std::string &entry : g_log)
        if (entry.rfind("update ", 0) == 0)
            out.push_back(entry.substr(7));
    return out;
}

class ChildListTest : public ::testing::Test {
protected:
    // The fixture's members are constructed before this runs, so the holder is not included in the
    // count reset here. Tests compare two readings of s_live rather than rely on its absolute
    // value.
    void SetUp() override
    {
        g_log.clear();
        g_traces.clear();
        Probe::s_live = 0;
        tavra::Debug::OnTrace.Connect(&CollectTrace);
        ObjectContext context;
        context.clip = &clip;
        holder.OnAttached(context);
    }
    void TearDown() override { tavra::Debug::OnTrace.Disconnect(&CollectTrace); }

    // One update pass of the holder's subtree.
    void Pass()
    {
        // Cleared first, so that Updates() reports this pass alone.
        g_log.clear();
        UpdateContext context;
        holder.Update(context);
    }

    // Declared before the holder and so destroyed after it, which keeps the clip alive for as long
    // as the holder attached to it.
    tavra::MovieClip clip;
    Holder holder{"holder"};
};

// Attaches nodes and behaviours alternately. Each vector keeps its own attach order, and the pass
// takes the whole Behavior list before the Node list although a node was attached first.
TEST_F(ChildListTest, EachTypeKeepsItsOwnOrderAndBehaviorsComeFirst)
{
    ASSERT_TRUE(holder.Attach(MakeNode("n1")));
    ASSERT_TRUE(holder.Attach(MakeBehavior("b1")));
    ASSERT_TRUE(holder.Attach(MakeNode("n2")));
    ASSERT_TRUE(holder.Attach(MakeBehavior("b2")));

    EXPECT_EQ(Labels(holder.nodes), (std::vector<std::string>{"n1", "n2"}));
    EXPECT_EQ(Labels(holder.GetBehaviors()), (std::vector<std::string>{"b1", "b2"}));
    Pass();
    EXPECT_EQ(Updates(), (std::vector<std::string>{"holder", "b1", "b2", "n1", "n2"}));
}

TEST_F(ChildListTest, AChildOfATypeWithoutListIsRefused)
{
    // May live on the stack because it is refused: it never enters the sequence whose members the
    // holder deletes.
    Probe loose("loose", u"Sprite");
    EXPECT_FALSE(holder.Attach(&loose));
    EXPECT_EQ(loose.GetParent(), nullptr);
    EXPECT_TRUE(holder.nodes.empty());
    EXPECT_TRUE(holder.GetBehaviors().empty());
    EXPECT_FALSE(holder.Attach(nullptr));
}

// Traced through the three inserts: n1 n2 becomes n1 before n2, then n1 before n2 after, then n1
// second before n2 after. Each position is relative to the reference, not to the ends of the list.
TEST_F(ChildListTest, InsertsBeforeAndAfterAReference)
{
    Probe *n1 = MakeNode("n1"), *n2 = MakeNode("n2");
    holder.Attach(n1);
    holder.Attach(n2);
    ASSERT_TRUE(holder.AttachBefore(n2, MakeNode("before")));
    ASSERT_TRUE(holder.AttachAfter(n2, MakeNode("after")));
    ASSERT_TRUE(holder.AttachAfter(n1, MakeNode("second")));
    EXPECT_EQ(Labels(holder.nodes), (std::vector<std::string>{"n1", "second", "before", "n2", "after"}));

    Probe stranger("stranger", u"Node");
    Probe orphan("orphan", u"Node");
    // A refused insert must leave both sides untouched: the orphan gets no parent and the sequence
    // keeps its five nodes.
    EXPECT_FALSE(holder.AttachBefore(&stranger, &orphan)) << "the reference is not a child";
    EXPECT_EQ(orphan.GetParent(), nullptr);
    EXPECT_EQ(holder.nodes.size(), 5u);

    Probe *behavior = MakeBehavior("b");
    holder.Attach(behavior);
    // The reference is a child, but it sits in the Behavior list while the orphan is a Node, so no
    // single list can place one beside the other.
    EXPECT_FALSE(holder.AttachAfter(behavior, &orphan)) << "no list takes both";
    // A null reference is refused too, and is not taken to mean the start or end of the list.
    EXPECT_FALSE(holder.AttachBefore(nullptr, &orphan));
    EXPECT_EQ(orphan.GetParent(), nullptr);
}

// Uses a list without an owning asset and adds one child twice. From a b a the first removal
// leaves b a, the second leaves b, and the third finds nothing and returns false.
TEST_F(ChildListTest, RemoveTakesTheFirstOccurrenceOnly)
{
    std::vector<Probe *> children;
    tavra::ChildList<Probe> list(children);
    Probe a("a", u"Node"), b("b", u"Node");
    list.Add(&a);
    list.Add(&b);
    list.Add(&a);
    EXPECT_TRUE(list.Remove(&a));
    EXPECT_EQ(Labels(children), (std::vector<std::string>{"b", "a"}));
    EXPECT_TRUE(list.Remove(&a));
    EXPECT_FALSE(list.Remove(&a));
    EXPECT_EQ(Labels(children), (std::vector<std::string>{"b"}));
}

// The action runs in the middle of the pass over the nodes. The new child gets its parent
// immediately but enters the sequence when the pass ends, so it misses this update and takes part
// in the next one.
TEST_F(ChildListTest, ASiblingAttachedDuringThePassJoinsAfterIt)
{
    Probe *n1 = MakeNode("n1");
    holder.Attach(n1);
    holder.Attach(MakeNode("n2"));
    Probe *added = MakeNode("added");
    n1->action = [&] {
        EXPECT_TRUE(holder.Attach(added));
        EXPECT_EQ(added->GetParent(), &holder) << "attached at once";
    };
    Pass();
    EXPECT_EQ(Updates(), (std::vector<std::string>{"holder", "n1", "n2"}));
    EXPECT_EQ(Labels(holder.nodes), (std::vector<std::string>{"n1", "n2", "added"}));

    // The action was used up in the first pass, so nothing is attached a second time here.
    Pass();
    EXPECT_EQ(Updates(), (std::vector<std::string>{"holder", "n1", "n2", "added"}));
}

// Three inserts are recorded in one pass and applied at its end. x and y both go before n2 in the
// order recorded, and z goes right after n1, which turns n1 n2 into n1 z x y n2.
TEST_F(ChildListTest, InsertsRecordedBeforeOneReferenceKeepTheirOrder)
{
    Probe *n1 = MakeNode("n1"), *n2 = MakeNode("n2");
    holder.Attach(n1);
    holder.Attach(n2);
    n1->action = [&] {
        holder.AttachBefore(n2, MakeNode("x"));
        holder.AttachBefore(n2, MakeNode("y"));
        holder.AttachAfter(n1, MakeNode("z"));
    };
    Pass();
    EXPECT_EQ(Labels(holder.nodes), (std::vector<std::string>{"n1", "z", "x", "y", "n2"}));
}

// n1 removes n2 before n2 has had its turn. The removal is recorded, so n2 keeps its parent for
// now, but the pass already skips it. When the pass ends n2 leaves the sequence, hears OnDetached,
// fires its event once and loses its parent.
TEST_F(ChildListTest, AChildDetachedDuringThePassIsDetachedWhenItEnds)
{
    Probe *n1 = MakeNode("n1"), *n2 = MakeNode("n2"), *n3 = MakeNode("n3");
    holder.Attach(n1);
    holder.Attach(n2);
    holder.Attach(n3);
    int detachedEvents = 0;
    // The plus sign turns the lambda into a plain function pointer; the counter's address is
    // passed to it as the first argument.
    n2->onDetached.Connect(&detachedEvents, +[](int *count, lodrin::SwigScriptObject) { ++*count; });
    bool answer = true;
    n1->action = [&] {
        // False here means that the child is not detached yet, not that the request was dropped.
        answer = holder.Detach(n2);
        EXPECT_EQ(n2->GetParent(), &holder) << "not yet detached";
    };
    Pass();

    EXPECT_FALSE(answer) << "the removal was only recorded";
    EXPECT_EQ(Updates(), (std::vector<std::string>{"holder", "n1", "n3"}));
    EXPECT_EQ(Labels(holder.nodes), (std::vector<std::string>{"n1", "n3"}));
    EXPECT_NE(std::find(g_log.begin(), g_log.end(), "detach n2"), g_log.end()) << "it still hears OnDetached";
    EXPECT_EQ(detachedEvents, 1);
    EXPECT_EQ(n2->GetParent(), nullptr);

    // No longer the holder's: its children go with it, n2 stays.
    const int live = Probe::s_live;
    // Does the holder's deletion by hand to count it: n1 and n3 go, which gives live - 2, and
    // deleting n2 then gives live - 3.
    for (Probe *node : holder.nodes)
        delete node;
    // Needed because the holder's destructor would otherwise delete the same nodes again.
    holder.nodes.clear();
    EXPECT_EQ(Probe::s_live, live - 2);
    delete n2;
    EXPECT_EQ(Probe::s_live, live - 3);
}

// n1 asks for its own removal while its update is running. Its update is already logged, n2 is
// still visited after it, and the sequence changes only when the pass is over.
TEST_F(ChildListTest, AChildThatDetachesItselfLeavesAfterThePass)
{
    Probe *n1 = MakeNode("n1"), *n2 = MakeNode("n2");
    holder.Attach(n1);
    holder.Attach(n2);
    n1->action = [&] {
        EXPECT_FALSE(holder.Detach(n1));
    };
    Pass();
    EXPECT_EQ(Updates(), (std::vector<std::string>{"holder", "n1", "n2"}));
    EXPECT_EQ(Labels(holder.nodes), (std::vector<std::string>{"n2"}));
    EXPECT_EQ(n1->GetParent(), nullptr);
    // Once detached, n1 is no longer in the sequence the holder deletes, so the test has to free
    // it.
    delete n1;
}

// Attaching the whole list during its own pass breaks the condition m_Updating == false. That is
// reported as a trace, yet the children are still attached and the call returns true.
TEST_F(ChildListTest, AttachAllDuringThePassTracesAndStillAttaches)
{
    Probe *n1 = MakeNode("n1");
    holder.Attach(n1);
    n1->action = [&] {
        // The list is called directly, so the test fills in the clip and the parent itself.
        ObjectContext context;
        context.clip = &clip;
        context.parent = &holder;
        EXPECT_TRUE(holder.NodeList()->AttachAll(context));
    };
    Pass();
    ASSERT_FALSE(g_traces.empty());
    EXPECT_NE(g_traces.front().find(u"m_Updating == false"), std::u16string::npos);
    // Pass() emptied the log at its start, so this entry comes from the call inside the pass and
    // not from the first attach.
    EXPECT_NE(std::find(g_log.begin(), g_log.end(), "attach n1"), g_log.end());
}

// Both children carry the same instance name and the node was attached first. The behaviour is
// still the one found, because the order of the lists decides before the order of attachment.
TEST_F(ChildListTest, FindFirstSearchesTheListsInOrder)
{
    Probe *n1 = MakeNode("n1");
    Probe *b1 = MakeBehavior("b1");
    n1->SetInstanceName(u"target");
    b1->SetInstanceName(u"target");
    holder.Attach(n1);
    holder.Attach(b1);
    Asset *found = nullptr;
    ASSERT_TRUE(holder.FindFirst(u"target", &found));
    EXPECT_EQ(found, b1) << "behaviours are searched first";
    // Reset so that the check after the failed search can't see the earlier result.
    found = nullptr;
    EXPECT_FALSE(holder.FindFirst(u"missing", &found));
    EXPECT_EQ(found, nullptr);
}

// The lists of an asset are visited in type-name order (code units in order, the
// shorter name first on a tie), whatever order the constructors registered them
// in; asking again for a registered name gives its slot back.
// Classes that keep their children in their own sequences, registered by
// name only; the two lay their sequences out differently.
class Shelf : public Probe {
public:
    // Hands over the sequence itself, where Holder builds a ChildList and registers that.
    explicit Shelf(std::string label) : Probe(std::move(label), u"Shelf") { RegisterChildList(u"Node", nodes); }
    ~Shelf() override
    {
        for (Probe *node : nodes)
            delete node;
    }
    // As an owner may fill its sequence itself, past the list.
    void Put(Probe *node) { nodes.push_back(node); }

    std::vector<Probe *> nodes;
};

// Registers Texture before Node on purpose of contrast with the visiting order, which is by name
// and puts Node first.
class Cabinet : public Probe {
public:
    explicit Cabinet(std::string label) : Probe(std::move(label), u"Cabinet")
    {
        RegisterChildList(u"Texture", textures);
        RegisterChildList(u"Node", nodes);
    }
    ~Cabinet() override
    {
        for (Probe *child : nodes)
            delete child;
        for (Probe *child : textures)
            delete child;
    }

    // Moves the sequences to another offset than in Shelf, so a list that used one class's layout
    // for another would reach the wrong memory.
    int padding[7] = {};
    std::vector<Probe *> textures;
    std::vector<Probe *> nodes;
};

// Each object's children land in its own sequences, whichever class laid them
// out, and in name order in every pass.
TEST(OwnSequenceListsTest, ChildrenGoToTheirOwnObjectsSequences)
{
    g_log.clear();
    Shelf shelf("shelf");
    Cabinet cabinet("cabinet");
    Cabinet other("other");
    ASSERT_TRUE(shelf.Attach(MakeNode("s1")));
    ASSERT_TRUE(cabinet.Attach(MakeNode("c1")));
    ASSERT_TRUE(cabinet.Attach(new Probe("t1", u"Texture")));
    ASSERT_TRUE(cabinet.Attach(MakeBehavior("b1")));
    ASSERT_TRUE(other.Attach(MakeNode("o1")));
    // Owned by the test, because the shelf refuses it and so never deletes it.
    auto stray = std::make_unique<Probe>("stray", u"Texture");
    EXPECT_FALSE(shelf.Attach(stray.get())) << "a shelf has no texture list";

    EXPECT_EQ(Labels(shelf.nodes), (std::vector<std::string>{"s1"}));
    EXPECT_EQ(Labels(cabinet.nodes), (std::vector<std::string>{"c1"}));
    EXPECT_EQ(Labels(cabinet.textures), (std::vector<std::string>{"t1"}));
    EXPECT_EQ(Labels(cabinet.GetBehaviors()), (std::vector<std::string>{"b1"}));
    EXPECT_EQ(Labels(other.nodes), (std::vector<std::string>{"o1"}));
    EXPECT_TRUE(other.textures.empty());

    tavra::MovieClip clip;
    ObjectContext context;
    context.clip = &clip;
    cabinet.OnAttached(context);
    g_log.clear();
    UpdateContext update;
    cabinet.Update(update);
    // The textures come last although Cabinet registered them first: Behavior, Node, Texture is
    // the order of the names.
    EXPECT_EQ(Updates(), (std::vector<std::string>{"cabinet", "b1", "c1", "t1"}));

    std::vector<std::u16string> names;
    for (const auto &[name, list] : cabinet.GetAssetLists()) {
        names.emplace_back(name.view());
        EXPECT_NE(list, nullptr) << "every list is there to visit";
    }
    // Behavior is among the names although Cabinet doesn't register it; the base class supplies
    // that list.
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Behavior", u"Node", u"Texture"}));
}

// Children the owner put in its sequence itself are attached, updated, found and
// detached like those that came through Attach.
TEST(OwnSequenceListsTest, ChildrenPutInTheSequenceDirectlyTakePartInEveryPass)
{
    g_log.clear();
    Shelf shelf("shelf");
    // Put only appends to the vector, so the node isn't told of a parent yet. That happens when
    // the shelf itself is attached and passes the call on to its children.
    shelf.Put(MakeNode("p1"));
    shelf.Put(MakeNode("p2"));
    shelf.nodes[1]->SetInstanceName(Bstrlib::BString(u"second"));

    tavra::MovieClip clip;
    ObjectContext context;
    context.clip = &clip;
    shelf.OnAttached(context);
    // Creating and putting the nodes logs nothing, so the three entries all come from OnAttached,
    // with the shelf ahead of its children.
    EXPECT_EQ(g_log, (std::vector<std::string>{"attach shelf", "attach p1", "attach p2"}));
    EXPECT_EQ(shelf.nodes[0]->GetParent(), &shelf);

    g_log.clear();
    UpdateContext update;
    shelf.Update(update);
    EXPECT_EQ(Updates(), (std::vector<std::string>{"shelf", "p1", "p2"}));

    Asset *found = nullptr;
    EXPECT_TRUE(shelf.FindFirst(Bstrlib::BString(u"second"), &found));
    EXPECT_EQ(found, shelf.nodes[1]);

    g_log.clear();
    shelf.OnDetached();
    EXPECT_EQ(g_log, (std::vector<std::string>{"detach shelf", "detach p1", "detach p2"}));
}

// A list handed in that its maker also keeps is the one that takes the children.
TEST(OwnSequenceListsTest, AListKeptByItsMakerIsTheOneUsed)
{
    class Keeper : public Probe {
    public:
        Keeper() : Probe("keeper", u"Keeper")
        {
            // Both the member and the registered slot share ownership of this one list, which is
            // filled through the nodes vector.
            kept = std::make_shared<tavra::ChildList<Probe>>(nodes);
            RegisterList(Bstrlib::BString(u"Node"), kept);
        }
        ~Keeper() override
        {
            for (Probe *node : nodes)
                delete node;
        }
        std::vector<Probe *> nodes;
        std::shared_ptr<tavra::AssetList> kept;
    };
    Keeper keeper;
    Probe *node = MakeNode("k1");
    ASSERT_TRUE(keeper.Attach(node));
    // The child came in through Attach, yet the kept list reports it, so no second list was made
    // for the name.
    EXPECT_TRUE(keeper.kept->Contains(node));
    for (const auto &[name, list] : keeper.GetAssetLists()) {
        if (name == u"Node") {
            EXPECT_EQ(list, keeper.kept);
        }
    }
}

TEST(AssetListsTest, ListsAreVisitedInNameOrderWhateverTheRegistrationOrder)
{
    struct Case {
        std::vector<std::u16string> registered;
        std::vector<std::u16string> visited;
    };
    // The third row shows the tie rule, with "Nod" ahead of the longer "Node". In the fourth,
    // capitals have smaller code units than small letters, so "Ab" and "B" come before "a" and
    // "b".
    const Case cases[] = {
        {{u"Behavior", u"Node"}, {u"Behavior", u"Node"}},
        {{u"Node", u"Behavior", u"GLESTexture"}, {u"Behavior", u"GLESTexture", u"Node"}},
        {{u"Node", u"Nod", u"Behavior", u"GLESTexture"}, {u"Behavior", u"GLESTexture", u"Nod", u"Node"}},
        {{u"b", u"B", u"a", u"Ab"}, {u"Ab", u"B", u"a", u"b"}},
    };
    for (const Case &c : cases) {
        // One vector can serve the lists of a case because nothing is attached here; only names
        // and slots are looked at.
        std::vector<Asset *> children;
        tavra::AssetLists lists;
        // GetList returns a reference to the slot for the name, making the slot if it is new, so
        // the assignment stores the list in place.
        for (const std::u16string &name : c.registered)
            lists.GetList(Bstrlib::BString(name)) = std::make_shared<tavra::ChildList<Asset>>(children);
        std::vector<std::u16string> visited;
        for (const auto &[name, list] : lists) {
            visited.emplace_back(name.view());
            EXPECT_NE(list, nullptr);
        }
        EXPECT_EQ(visited, c.visited);

        // Asking for a known name must return the filled slot. A fresh one would be null and would
        // also raise the size checked below.
        const tavra::AssetList *first = lists.GetList(Bstrlib::BString(c.registered.front())).get();
        EXPECT_NE(first, nullptr) << "a registered name keeps its list";
        EXPECT_EQ(lists.size(), c.visited.size());
    }
}

// A child goes to the first list, in name order, that its types answer to.
TEST(AssetListsTest, AChildGoesToTheFirstListItsTypesAnswerTo)
{
    // Each list has its own vector and object, so comparing pointers is enough to tell which list
    // was chosen.
    std::vector<Asset *> nodes, behaviors, textures;
    tavra::AssetLists lists;
    lists.GetList(Bstrlib::BString(u"Node")) = std::make_shared<tavra::ChildList<Asset>>(nodes);
    lists.GetList(Bstrlib::BString(u"Behavior")) = std::make_shared<tavra::ChildList<Asset>>(behaviors);
    lists.GetList(Bstrlib::BString(u"GLESTexture")) = std::make_shared<tavra::ChildList<Asset>>(textures);
    auto named = [&lists](const char16_t *name) -> const tavra::AssetList * {
        for (const auto &[typeName, list] : lists)
            if (typeName == name)
                return list.get();
        return nullptr;
    };
    struct Case {
        std::vector<const char16_t *> types;
        const char16_t *list; // null: no list takes it
    };
    // In the third row the child answers to both Node and Behavior; Behavior wins because its list
    // comes first by name, although Node was added to the types earlier. In the fifth, "Nod" does
    // not match "Node", so names have to agree in full.
    const Case cases[] = {
        {{u"Asset", u"Behavior"}, u"Behavior"},
        {{u"Asset", u"SceneGraphObject", u"Node", u"GLESSprite2D"}, u"Node"},
        {{u"Asset", u"Node", u"Behavior"}, u"Behavior"},
        {{u"Asset", u"GLESTexture"}, u"GLESTexture"},
        {{u"Asset", u"Nod"}, nullptr},
        {{u"Asset"}, nullptr},
    };
    for (const Case &c : cases) {
        tavra::TypeList types;
        for (const char16_t *type : c.types)
            types.AddType(type);
        // A null entry in the table expects Choose to return null, meaning that no list takes the
        // child.
        EXPECT_EQ(lists.Choose(types), c.list ? named(c.list) : nullptr) << c.types.size() << " types";
    }
}

} // namespace
