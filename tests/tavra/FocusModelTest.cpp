// The focus model on a small tree of scene graph objects under a movie: moves
// through the selection, refusal, directional neighbours, key routing up the
// tree, focus leaving with a detached object, and the vetoable change event as
// scripts see it.
#include "foundation/LuaObjectRef.h"
#include "platform/script/Script.h"
#include "tavra/include/ChildList.h"
#include "tavra/include/Movie.h"
#include "tavra/include/MovieClip.h"
#include "tavra/include/SceneGraphObject.h"
#include "tavra/include/Selection.h"
#include "tavra/swig/tavraluabindings.h"

#include "tests/support/ScriptRun.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using tavra::FocusMovedDirection;
using tavra::SceneGraphObject;

// A scene graph object with scene graph children, settable neighbours, an
// optional refusal and key handling, and a record of what it was told.
class Item : public SceneGraphObject {
public:
    explicit Item(const char16_t *name)
    {
        SetInstanceName(name);
        // Gives child items a list to be attached to. It works on m_children, the same vector the
        // destructor walks.
        RegisterList(Bstrlib::BString(u"SceneGraphObject"), std::make_shared<tavra::ChildList<tavra::Asset>>(m_children));
    }
    // An item owns the children still in its list. A detached child is no longer among them, which
    // is why tests that call Detach take the pointer into a unique_ptr.
    ~Item() override
    {
        for (tavra::Asset *child : m_children)
            delete child;
    }

    // Ownership passes from the unique_ptr to this item's child list; the raw pointer returned is
    // for use only while the child stays attached or is taken over.
    Item *Add(std::unique_ptr<Item> child)
    {
        Item *raw = child.release();
        EXPECT_TRUE(Attach(raw));
        return raw;
    }

    // The flag can only add a refusal. Set to true, it still leaves the decision to the base
    // class.
    bool AcceptsFocus() override { return accepts && SceneGraphObject::AcceptsFocus(); }
    bool AcceptFocus(FocusMovedDirection::Value direction) override
    {
        // Recorded before the base class answers, so the direction is kept even if the focus is
        // then not accepted.
        directions.push_back(direction);
        return SceneGraphObject::AcceptFocus(direction);
    }
    void NotifyChildHasFocus(SceneGraphObject *child, SceneGraphObject *focused) override
    {
        told.emplace_back(child, focused);
        SceneGraphObject::NotifyChildHasFocus(child, focused);
    }
    bool ProcessKey(tavra::KeyboardEvent::Value event, tavra::Key &key) override
    {
        ++keysSeen;
        // Counted before the decision, so an item that handles the key is counted too. Returning
        // true ends the climb; otherwise the base class passes the key on to the parent.
        return handlesKeys || SceneGraphObject::ProcessKey(event, key);
    }
    SceneGraphObject *GetLeftFocus() override { return left; }
    SceneGraphObject *GetRightFocus() override { return right; }
    SceneGraphObject *GetUpFocus() override { return up; }
    SceneGraphObject *GetDownFocus() override { return down; }

    bool accepts = true;
    bool handlesKeys = false;
    int keysSeen = 0;
    SceneGraphObject *left = nullptr;
    SceneGraphObject *right = nullptr;
    SceneGraphObject *up = nullptr;
    SceneGraphObject *down = nullptr;
    std::vector<FocusMovedDirection::Value> directions;
    // Each pair holds the direct child that leads to the focus, then the focused object itself.
    std::vector<std::pair<SceneGraphObject *, SceneGraphObject *>> told;

private:
    std::vector<tavra::Asset *> m_children;
};

// Counts the focus events of one object while it lives.
struct FocusEvents {
    // Connects with its own address, so it must stay in place and be destroyed before the object
    // it watches, whose events the destructor still uses.
    explicit FocusEvents(SceneGraphObject &watched) : object(watched)
    {
        object.onFocusIn.Connect(this, &FocusEvents::In);
        object.onFocusOut.Connect(this, &FocusEvents::Out);
    }
    ~FocusEvents()
    {
        object.onFocusIn.Disconnect(this, &FocusEvents::In);
        object.onFocusOut.Disconnect(this, &FocusEvents::Out);
    }
    // A copy would disconnect handlers it never connected, so copying is ruled out.
    FocusEvents(const FocusEvents &) = delete;
    FocusEvents &operator=(const FocusEvents &) = delete;
    // The parameter hides the member of the same name: `last` takes the object the event reported,
    // not the one being watched.
    void In(lodrin::SwigScriptObject object)
    {
        ++in;
        last = object.object;
    }
    void Out(lodrin::SwigScriptObject object)
    {
        ++out;
        last = object.object;
    }
    SceneGraphObject &object;
    int in = 0;
    int out = 0;
    // Kept as an untyped address for comparing identity only.
    void *last = nullptr;
};

// root
// +-- panel
// |   +-- a
// |   +-- b
// +-- c
class FocusModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The module fills the script type descriptors that attached objects use.
        ASSERT_EQ(luaopen_tavra(L), 1);
        // Movie and clip are both needed, since an object without either refuses Focus. The root
        // is attached before its children are added, so they join a tree that already has its
        // context.
        tavra::ObjectContext context;
        context.movie = movie.get();
        context.clip = &clip;
        context.state = L;
        ASSERT_TRUE(root->OnAttached(context));
        panel = root->Add(std::make_unique<Item>(u"panel"));
        a = panel->Add(std::make_unique<Item>(u"a"));
        b = panel->Add(std::make_unique<Item>(u"b"));
        c = root->Add(std::make_unique<Item>(u"c"));
    }
    void TearDown() override
    {
        // The tree is detached and freed while the script state is still open, because the context
        // gave its objects that state. Closing comes last.
        root->OnDetached();
        root.reset();
        platform::script::Close(L);
    }

    tavra::Selection &selection() { return *movie->GetSelection(); }

    lua_State *L = platform::script::NewState();
    std::unique_ptr<tavra::Movie> movie = std::make_unique<tavra::Movie>();
    tavra::MovieClip clip;
    std::unique_ptr<Item> root = std::make_unique<Item>(u"root");
    Item *panel = nullptr;
    Item *a = nullptr;
    Item *b = nullptr;
    Item *c = nullptr;
};

TEST_F(FocusModelTest, FocusMovesThroughTheSelectionAndTellsBothObjects)
{
    FocusEvents eventsA(*a);
    FocusEvents eventsB(*b);

    EXPECT_TRUE(a->Focus(FocusMovedDirection::Down));
    EXPECT_EQ(selection().GetFocus(), a);
    EXPECT_TRUE(a->HasFocus());
    EXPECT_EQ(a->directions, std::vector<FocusMovedDirection::Value>{FocusMovedDirection::Down});
    EXPECT_EQ(eventsA.in, 1);
    EXPECT_EQ(eventsA.last, a);
    // Every ancestor learns which child leads to the focus.
    ASSERT_EQ(panel->told.size(), 1u);
    EXPECT_EQ(panel->told[0], std::make_pair<SceneGraphObject *>(a, static_cast<SceneGraphObject *>(a)));
    ASSERT_EQ(root->told.size(), 1u);
    // The root is told about panel, its direct child on the path, and not about a, which is only
    // the focused object.
    EXPECT_EQ(root->told[0], std::make_pair<SceneGraphObject *>(panel, static_cast<SceneGraphObject *>(a)));

    EXPECT_TRUE(b->Focus());
    EXPECT_EQ(selection().GetFocus(), b);
    EXPECT_FALSE(a->HasFocus());
    EXPECT_TRUE(b->HasFocus());
    EXPECT_EQ(eventsA.out, 1);
    EXPECT_EQ(eventsB.in, 1);
    // Focus without an argument passes None as the direction.
    EXPECT_EQ(b->directions, std::vector<FocusMovedDirection::Value>{FocusMovedDirection::None});

    // Asking again changes nothing and fires nothing.
    EXPECT_TRUE(b->Focus(FocusMovedDirection::Left));
    EXPECT_EQ(eventsB.in, 1);
    // The object already had the focus, so the call succeeds without another AcceptFocus and the
    // direction Left is not recorded.
    EXPECT_EQ(b->directions.size(), 1u);
}

TEST_F(FocusModelTest, RefusedFocusLeavesTheFocusWhereItWas)
{
    ASSERT_TRUE(a->Focus());
    b->accepts = false;
    EXPECT_FALSE(b->Focus());
    EXPECT_EQ(selection().GetFocus(), a);
    // The refusal takes effect before the old focus is given up, so a keeps its flag.
    EXPECT_TRUE(a->HasFocus());
    EXPECT_FALSE(b->HasFocus());
}

TEST_F(FocusModelTest, ObjectsOutsideAMovieCannotBeFocused)
{
    Item loose(u"loose");
    EXPECT_FALSE(loose.Focus());
    EXPECT_EQ(selection().GetFocus(), nullptr);

    // Attached to a movie but to no clip.
    Item unclipped(u"unclipped");
    tavra::ObjectContext context;
    context.movie = movie.get();
    ASSERT_TRUE(unclipped.OnAttached(context));
    EXPECT_FALSE(unclipped.Focus());
    // This item has no parent that would detach it, so the test undoes its own OnAttached.
    unclipped.OnDetached();
}

TEST_F(FocusModelTest, FocusToNothing)
{
    int changes = 0;
    struct Counter {
        int *count;
        void Changed(lodrin::SwigScriptObject, lodrin::SwigScriptObject, out_param<bool>) { ++*count; }
    } counter{&changes};
    selection().onFocusChange.Connect(&counter, &Counter::Changed);

    // Nothing to nothing: no event.
    EXPECT_FALSE(selection().Focus(nullptr, FocusMovedDirection::None));
    EXPECT_EQ(changes, 0);

    FocusEvents events(*a);
    ASSERT_TRUE(a->Focus());
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(selection().Focus(nullptr, FocusMovedDirection::None));
    // One change for taking the focus and one for clearing it.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(selection().GetFocus(), nullptr);
    EXPECT_FALSE(a->HasFocus());
    EXPECT_EQ(events.out, 1);
    // The counter is a local and ends before the fixture's selection, which would otherwise keep a
    // handler on a dead object.
    selection().onFocusChange.Disconnect(&counter, &Counter::Changed);
}

// Each direction walks its own neighbour, passing over objects that refuse.
TEST_F(FocusModelTest, NeighboursInFourDirections)
{
    // Pairs an Item field with the search that should follow it, so one loop body can test four
    // directions.
    struct Case {
        SceneGraphObject *Item::*link;
        SceneGraphObject *(SceneGraphObject::*find)();
        FocusMovedDirection::Value direction;
    };
    const Case cases[] = {
        {&Item::left, &SceneGraphObject::FindFocusLeft, FocusMovedDirection::Left},
        {&Item::right, &SceneGraphObject::FindFocusRight, FocusMovedDirection::Right},
        {&Item::up, &SceneGraphObject::FindFocusUp, FocusMovedDirection::Up},
        {&Item::down, &SceneGraphObject::FindFocusDown, FocusMovedDirection::Down},
    };
    for (const Case &k : cases) {
        // New items for each case, so a link or refusal from the previous direction cannot linger.
        // They belong to no movie, and the search does not need one.
        Item x(u"x"), y(u"y"), z(u"z");
        x.*k.link = &y;
        y.*k.link = &z;
        y.accepts = false;
        // The walk goes x, y, z. As y refuses, it is passed over and z is the answer; once z
        // refuses too, nothing is left.
        EXPECT_EQ((x.*k.find)(), &z) << "direction " << k.direction;
        z.accepts = false;
        EXPECT_EQ((x.*k.find)(), nullptr) << "direction " << k.direction;
        // Only the asked direction is walked.
        for (const Case &other : cases) {
            if (other.link != k.link) {
                // Just one link is set per case, so a search in another direction must not stray
                // onto it.
                EXPECT_EQ((x.*other.find)(), nullptr) << "direction " << other.direction;
            }
        }
    }

    // Found in the tree, the neighbour takes the focus with the direction.
    a->right = b;
    // The search only returns a candidate and moves nothing; the caller has to ask that object for
    // the focus.
    SceneGraphObject *target = a->FindFocusRight();
    ASSERT_EQ(target, b);
    EXPECT_TRUE(target->Focus(FocusMovedDirection::Right));
    EXPECT_EQ(b->directions, std::vector<FocusMovedDirection::Value>{FocusMovedDirection::Right});
}

TEST_F(FocusModelTest, NeighbourLoopsEnd)
{
    // A -> B -> A with B refusing: back at the start.
    Item x(u"x"), y(u"y"), z(u"z");
    x.left = &y;
    y.left = &x;
    y.accepts = false;
    // x itself accepts, yet it is not offered as its own neighbour.
    EXPECT_EQ(x.FindFocusLeft(), nullptr);

    // A -> B -> C -> B, none accepting: a loop that never reaches the start.
    x.left = &y;
    y.left = &z;
    z.left = &y;
    z.accepts = false;
    // The walk is x, y, z, y, z and so on. A check against the starting object alone would never
    // end it, so the search must also notice objects it has already passed.
    EXPECT_EQ(x.FindFocusLeft(), nullptr);

    // A neighbour pointing at itself.
    x.left = &x;
    // An accepting object that links to itself still has no neighbour to offer.
    EXPECT_EQ(x.FindFocusLeft(), nullptr);
}

TEST_F(FocusModelTest, KeysClimbToTheTopAndAreReportedUnhandled)
{
    tavra::Key key;
    key.Code = 13;
    // No object has the focus here: the key climbs from the object that is called through its
    // parents, so the sibling b does not see it.
    EXPECT_FALSE(a->ProcessKey(tavra::KeyboardEvent::Down, key));
    EXPECT_EQ(a->keysSeen, 1);
    EXPECT_EQ(panel->keysSeen, 1);
    EXPECT_EQ(root->keysSeen, 1);
    EXPECT_EQ(b->keysSeen, 0);

    panel->handlesKeys = true;
    EXPECT_TRUE(a->ProcessKey(tavra::KeyboardEvent::Up, key));
    // panel sees the second key and handles it, so its count rises to 2 while root stays at 1.
    EXPECT_EQ(panel->keysSeen, 2);
    EXPECT_EQ(root->keysSeen, 1);
}

TEST_F(FocusModelTest, DetachingTheFocusedObjectHandsTheFocusToItsAncestor)
{
    FocusEvents eventsPanel(*panel);
    ASSERT_TRUE(a->Focus());
    ASSERT_TRUE(panel->Detach(a));
    // Detach gave up ownership, so the test has to free the item itself.
    std::unique_ptr<Item> gone(a);

    EXPECT_FALSE(a->HasFocus());
    // The nearest ancestor that accepts takes over, and it receives a regular focus-in event.
    EXPECT_EQ(selection().GetFocus(), panel);
    EXPECT_TRUE(panel->HasFocus());
    EXPECT_EQ(eventsPanel.in, 1);
}

TEST_F(FocusModelTest, DetachingTheFocusedObjectClimbsPastRefusingAncestors)
{
    // With panel refusing, the search for a taker goes one level further, to root.
    panel->accepts = false;
    ASSERT_TRUE(a->Focus());
    ASSERT_TRUE(panel->Detach(a));
    std::unique_ptr<Item> gone(a);
    EXPECT_EQ(selection().GetFocus(), root.get());
    EXPECT_FALSE(a->HasFocus());
}

TEST_F(FocusModelTest, DetachingTheFocusedObjectWithNoTakerClearsTheFocus)
{
    panel->accepts = false;
    root->accepts = false;
    // Declared before the event counter so that it is destroyed after it: the counter disconnects
    // from a in its destructor and needs the object alive.
    std::unique_ptr<Item> gone;
    FocusEvents events(*a);
    ASSERT_TRUE(a->Focus());
    ASSERT_TRUE(panel->Detach(a));
    gone.reset(a);
    EXPECT_EQ(selection().GetFocus(), nullptr);
    EXPECT_FALSE(a->HasFocus());
    // The departing object is told that it lost the focus even though no other object gains it.
    EXPECT_EQ(events.out, 1);
}

// A detaching object refuses the focus, so an ancestor that hands the focus back
// to it on its way out does not keep the selection pointing at it.
class Reclaimer : public Item {
public:
    using Item::Item;
    SceneGraphObject *favourite = nullptr;
    // Returning true reports that a new holder was found. If the favourite refuses, the base class
    // carries on with the ordinary climb through the ancestors.
    bool NotifyChildOrphaningFocus(SceneGraphObject *child, SceneGraphObject *focused) override
    {
        if (favourite && favourite->Focus())
            return true;
        return Item::NotifyChildOrphaningFocus(child, focused);
    }
};

TEST_F(FocusModelTest, TheDepartingObjectRefusesTheFocus)
{
    auto *holder = static_cast<Reclaimer *>(root->Add(std::make_unique<Reclaimer>(u"holder")));
    Item *leaf = holder->Add(std::make_unique<Item>(u"leaf"));
    // The leaf is the favourite of its own parent, and both ancestors refuse. The only way to a
    // non-null focus is therefore the leaf accepting again while it leaves.
    holder->favourite = leaf;
    holder->accepts = false;
    root->accepts = false;
    ASSERT_TRUE(leaf->Focus());
    ASSERT_TRUE(holder->Detach(leaf));
    std::unique_ptr<Item> gone(leaf);
    // If the leaf had taken the focus back, the selection would point at an object that is freed
    // when this test ends.
    EXPECT_EQ(selection().GetFocus(), nullptr);
    EXPECT_FALSE(leaf->HasFocus());
}

TEST_F(FocusModelTest, DetachingAnObjectWithoutTheFocusLeavesTheFocus)
{
    ASSERT_TRUE(c->Focus());
    ASSERT_TRUE(panel->Detach(a));
    std::unique_ptr<Item> gone(a);
    // The focus lies in another branch, so detaching a must not start a search for a new holder.
    EXPECT_EQ(selection().GetFocus(), c);
    EXPECT_TRUE(c->HasFocus());
}

// The change event from scripts: the old and new focus as script objects and a
// cancel flag that vetoes the move.
class FocusScriptTest : public FocusModelTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, because the globals need the loaded module and the finished
        // tree.
        FocusModelTest::SetUp();
        lodrin::SwigScriptObject{tavra::Selection::s_pvSwigType, &selection(), 0}.SetGlobal(L, u"sel");
        a->GetScriptObject().SetGlobal(L, u"a");
        b->GetScriptObject().SetGlobal(L, u"b");
    }

    // Gives an empty string on success and the error message otherwise, which is why the tests
    // compare with "".
    std::string Run(const std::string &code)
    {
        return testsupport::RunChunk(L, code);
    }
    std::string Global(const char *name)
    {
        lua_getglobal(L, name);
        // lua_isstring also accepts numbers, so these come back as text. Anything that is neither
        // string, number nor boolean reads as "nil", an unset global included.
        std::string value = lua_isstring(L, -1) ? lua_tostring(L, -1) : lua_isboolean(L, -1) ? (lua_toboolean(L, -1) ? "true" : "false") : "nil";
        lua_pop(L, 1);
        return value;
    }
};

TEST_F(FocusScriptTest, HandlersSeeOldAndNewFocus)
{
    // The handler identifies objects with swig_equals, which compares the native addresses, as two
    // script values may wrap the same object. Each move adds one entry of the form old>new:flag.
    ASSERT_EQ(Run("function name(o) if o == nil then return 'nil' elseif swig_equals(o, a) then return 'a' "
                  "elseif swig_equals(o, b) then return 'b' else return '?' end end "
                  "log = '' "
                  "sel.onFocusChange:connect(function(old, new, cancel) "
                  "  log = log .. name(old) .. '>' .. name(new) .. ':' .. tostring(cancel.value) .. ' ' end)"),
              "");
    ASSERT_TRUE(a->Focus());
    ASSERT_TRUE(b->Focus());
    EXPECT_FALSE(selection().Focus(nullptr, FocusMovedDirection::None));
    // The flag reads false at the start of every move, and the move to nothing passes nil as the
    // new focus.
    EXPECT_EQ(Global("log"), "nil>a:false a>b:false b>nil:false ");
}

TEST_F(FocusScriptTest, AHandlerCanVetoTheMove)
{
    // Focused before the vetoing handler is connected, as this move would otherwise be cancelled
    // too.
    ASSERT_TRUE(a->Focus());
    FocusEvents eventsA(*a);
    ASSERT_EQ(Run("sel.onFocusChange:connect(function(old, new, cancel) cancel.value = true end)"), "");
    EXPECT_FALSE(b->Focus());
    EXPECT_EQ(selection().GetFocus(), a);
    EXPECT_TRUE(a->HasFocus());
    EXPECT_FALSE(b->HasFocus());
    // The veto is settled before the old object is told anything, so no focus-out event fires.
    EXPECT_EQ(eventsA.out, 0);
    // Also the move to nothing.
    EXPECT_FALSE(selection().Focus(nullptr, FocusMovedDirection::None));
    EXPECT_EQ(selection().GetFocus(), a);
}

TEST_F(FocusScriptTest, AFailingHandlerKeepsTheFlagAndTheNextRuns)
{
    // The first handler sets the flag and then fails. The second reads it back, which shows both
    // that the value survives the error and that later handlers still run. Setting it to 1 counts
    // as true.
    ASSERT_EQ(Run("second = false "
                  "sel.onFocusChange:connect(function(old, new, cancel) cancel:set(1) error('boom') end) "
                  "sel.onFocusChange:connect(function(old, new, cancel) second = cancel:get() end)"),
              "");
    // The flag set before the error still vetoes the move.
    EXPECT_FALSE(a->Focus());
    EXPECT_EQ(Global("second"), "true");
    EXPECT_EQ(selection().GetFocus(), nullptr);
}

TEST_F(FocusScriptTest, ScriptsMoveTheFocusAndReadIt)
{
    ASSERT_EQ(Run("r1 = sel:Focus(a) r2 = swig_equals(sel:GetFocus(), a) r3 = a:HasFocus() "
                  "r4 = b:Focus() r5 = a:HasFocus() r6 = sel:Focus(nil) r7 = (sel:GetFocus() == nil)"),
              "");
    EXPECT_EQ(Global("r1"), "true");
    EXPECT_EQ(Global("r2"), "true");
    EXPECT_EQ(Global("r3"), "true");
    EXPECT_EQ(Global("r4"), "true");
    EXPECT_EQ(Global("r5"), "false");
    // Clearing the focus returns false although it succeeds; r7 confirms that nothing is focused
    // afterwards.
    EXPECT_EQ(Global("r6"), "false");
    EXPECT_EQ(Global("r7"), "true");
    EXPECT_EQ(selection().GetFocus(), nullptr);
}

TEST_F(FocusScriptTest, FocusEventsReachScriptsWithTheObject)
{
    // The value given second to connect may be a plain string: 'in:' arrives as self and becomes
    // the prefix in the log. The focus-out handler is connected without one and gets just the
    // object.
    ASSERT_EQ(Run("got = '' "
                  "a.onFocusIn:connect(function(self, o) got = got .. self .. tostring(swig_equals(o, a)) .. ' ' end, 'in:') "
                  "a.onFocusOut:connect(function(o) got = got .. 'out:' .. tostring(swig_equals(o, a)) end)"),
              "");
    ASSERT_TRUE(a->Focus());
    ASSERT_TRUE(b->Focus());
    // b gaining the focus adds no entry, because only a's two events have handlers.
    EXPECT_EQ(Global("got"), "in:true out:true");
}

// A script can focus an object it owns and then drop it: the selection must not
// keep pointing at the collected object.
TEST_F(FocusScriptTest, ACollectedFocusIsForgotten)
{
    // This object has no movie, so its own Focus would fail, but the selection accepts it
    // directly. Setting the local to nil drops the last script reference, and the full collection
    // then destroys the object while it is focused.
    ASSERT_EQ(Run("local o = SceneGraphObject() r1 = sel:Focus(o) r2 = o:HasFocus() o = nil collectgarbage() "
                  "r3 = (sel:GetFocus() == nil)"),
              "");
    EXPECT_EQ(Global("r1"), "true");
    EXPECT_EQ(Global("r2"), "true");
    EXPECT_EQ(Global("r3"), "true");
    EXPECT_EQ(selection().GetFocus(), nullptr);
    // The next move has no old focus to tell.
    EXPECT_TRUE(a->Focus());
}

TEST(FocusLifetimeTest, ObjectsAndSelectionsMayGoInEitherOrder)
{
    // The selection goes first; the object must not keep a stale link to it.
    auto object = std::make_unique<SceneGraphObject>();
    {
        // The inner scope ends the selection while the object still has the focus, so the later
        // reset must not reach back into it.
        tavra::Selection selection;
        ASSERT_TRUE(selection.Focus(object.get(), FocusMovedDirection::None));
    }
    object.reset();

    // The object goes first, focused in two selections at once (a clip is left
    // as the focus without holding the flag, so nothing stops a second one).
    class Clip : public SceneGraphObject {
    public:
        bool AcceptFocus(FocusMovedDirection::Value) override { return false; }
    };
    auto clip = std::make_unique<Clip>();
    tavra::Selection first;
    tavra::Selection second;
    // The result is false because AcceptFocus refused, yet the object remains the selection's
    // focus, as the checks below show.
    EXPECT_FALSE(first.Focus(clip.get(), FocusMovedDirection::None));
    EXPECT_FALSE(second.Focus(clip.get(), FocusMovedDirection::None));
    ASSERT_EQ(first.GetFocus(), clip.get());
    ASSERT_EQ(second.GetFocus(), clip.get());
    // Both selections have to forget the object, so remembering just the latest one would leave
    // the first with a dangling pointer.
    clip.reset();
    EXPECT_EQ(first.GetFocus(), nullptr);
    EXPECT_EQ(second.GetFocus(), nullptr);
}

TEST_F(FocusScriptTest, FocusTakesOnlySceneGraphObjects)
{
    // Called with a colon, the selection itself is argument 1, so the wrong object is reported as
    // argument 2.
    EXPECT_EQ(Run("sel:Focus(Key())"), "Invalid argument 2");
    // Here the function is called without a colon, and the Key stands in the place of the
    // selection as argument 1.
    EXPECT_EQ(Run("local f = sel.Focus f(Key(), a)"), "Invalid argument 1");
    EXPECT_EQ(selection().GetFocus(), nullptr);
}

} // namespace
