// Nodes: the local transform composed from position, rotation, scale and pivot,
// world transforms, opacity and visibility passed down the tree, the frame window,
// reordering, named focus neighbours and what a detach takes away.
#include "foundation/ILuaEvent.h"
#include "foundation/OutParam.h"
#include "foundation/SwigScriptObject.h"
#include "platform/script/Script.h"
#include "tavra/include/GLESMask.h"
#include "tavra/include/Group.h"
#include "tavra/include/Matrix4.h"
#include "tavra/include/Movie.h"
#include "tavra/include/MovieClip.h"
#include "tavra/include/Node.h"
#include "tavra/include/UpdateContext.h"
#include "tavra/swig/tavraluabindings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace {

using lodrin::fixed;
using tavra::Group;
using tavra::Matrix4;
using tavra::MovieClip;
using tavra::Node;
using tavra::ObjectContext;
using tavra::UpdateContext;
using tavra::Vector3;

// Rounds to the nearest 16.16 value instead of cutting off: 0.25 becomes raw 16384. The scaled
// value has to fit 32 bits, which keeps the argument between -32768 and just under 32768.
fixed F(double value)
{
    return fixed::FromRaw(static_cast<int32_t>(std::lround(value * 65536.0)));
}

Vector3 V(double x, double y, double z)
{
    return Vector3(F(x), F(y), F(z));
}

// The upper three rows, written as they read; the last row is 0 0 0 1.
Matrix4 Rows(const double (&rows)[12])
{
    // Only the first twelve entries are written, so the last row is what the default constructor
    // leaves. Entry = row * 4 + column, which puts the translation at 3, 7 and 11.
    Matrix4 m;
    for (int i = 0; i < 12; ++i)
        m.m[i] = F(rows[i]);
    return m;
}

std::string Describe(const Matrix4 &m)
{
    std::string text;
    for (int i = 0; i < 16; ++i)
        text += std::to_string(m.m[i].ToFloat()) + (i % 4 == 3 ? "\n" : " ");
    return text;
}

// Every entry within `tolerance` (16.16 raw units).
::testing::AssertionResult Near(const Matrix4 &actual, const Matrix4 &expected, int tolerance)
{
    for (int i = 0; i < 16; ++i) {
        // Widened to 64 bits before subtracting, since the difference of two raw values can exceed
        // 32 bits. A tolerance of 0 asks for equality; 1024 allows 1/64.
        if (std::abs(int64_t(actual.m[i].Raw()) - expected.m[i].Raw()) > tolerance)
            return ::testing::AssertionFailure() << "entry " << i << "\nactual:\n"
                                                 << Describe(actual) << "expected:\n"
                                                 << Describe(expected);
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult Near(const Vector3 &actual, const Vector3 &expected, int tolerance)
{
    const int64_t dx = std::abs(int64_t(actual.x.Raw()) - expected.x.Raw());
    const int64_t dy = std::abs(int64_t(actual.y.Raw()) - expected.y.Raw());
    const int64_t dz = std::abs(int64_t(actual.z.Raw()) - expected.z.Raw());
    // Each axis is held to the tolerance by itself; this is not a distance between the points.
    if (dx > tolerance || dy > tolerance || dz > tolerance)
        return ::testing::AssertionFailure() << "(" << actual.x.ToFloat() << ", " << actual.y.ToFloat() << ", "
                                             << actual.z.ToFloat() << ")";
    return ::testing::AssertionSuccess();
}

std::string Name(const tavra::Asset *asset)
{
    // Held in a local so that both view() calls look at the same living string. Each UTF-16 unit
    // is narrowed to one char, so names in these tests have to stay plain ASCII.
    const Bstrlib::BString name = asset->GetInstanceName();
    return std::string(name.view().begin(), name.view().end());
}

std::vector<std::string> Names(const tavra::DisplayList &list)
{
    // Keeps list order and repeats: a node that stands twice in the list gives its name twice.
    std::vector<std::string> names;
    for (Node *node : list)
        names.push_back(Name(node));
    return names;
}

// Names are registered only for objects with a script type, which the engine's
// module fills the first time it opens.
void FillScriptTypes()
{
    // The static initialiser runs on the first call only, so later fixtures pay nothing. The
    // script state is just a means of opening the module and is closed at once.
    static const bool filled = [] {
        lua_State *L = platform::script::NewState();
        luaopen_tavra(L);
        platform::script::Close(L);
        return true;
    }();
    (void)filled;
}

// An independent clip with no movie, held on its frame unless a test plays it.
class NodeTest : public ::testing::Test {
protected:
    NodeTest()
    {
        // Has to come before the first Add, because a node named without a script type would not
        // be found by name.
        FillScriptTypes();
        clip.Stop();
        // EXPECT and not ASSERT, because the ASSERT macros return from the function and cannot be
        // used in a constructor.
        EXPECT_TRUE(clip.OnAttached(ObjectContext()));
    }

    // Creates a named group under `parent`, naming it before it is attached. Being non-void, it
    // can only EXPECT the attach, so a failure still returns the group. A test that detaches a
    // node takes it over and deletes it or attaches it again.
    Group *Add(tavra::Asset &parent, const char16_t *name)
    {
        auto *group = new Group;
        group->SetInstanceName(name);
        EXPECT_TRUE(parent.Attach(group));
        return group;
    }

    // Runs one whole update pass on the given frame. The default of 1 lies inside a new node's
    // window. The context is new for each pass, so nothing carries over except what the nodes keep
    // themselves.
    void Frame(int frame = 1)
    {
        clip.SetCurrentFrame(frame);
        UpdateContext context;
        clip.Update(context);
        EXPECT_EQ(context.Transform, nullptr) << "every level restores the one above";
    }

    // Reads the list as it stands and runs no update, so a test can see what a detach alone
    // removed.
    std::vector<std::string> Drawn() const { return Names(*clip.GetDisplayList()); }

    MovieClip clip;
};

// Follows a new node through two passes, because the first one does not yet leave it settled.
TEST_F(NodeTest, ADefaultNodeIsTheIdentityAndOpaque)
{
    Group *node = Add(clip, u"plain");
    // The unit changes here: 100 means percent before the first pass, while afterwards the value
    // is a factor and full opacity is 1.
    EXPECT_EQ(node->GetRenderOpacity(), fixed::FromInt(100)) << "percent until the first update";
    EXPECT_TRUE(node->IsTransformDirty());
    Frame();
    EXPECT_EQ(node->GetLocalTransform(), Matrix4::Identity());
    EXPECT_EQ(node->GetWorldTransform(), Matrix4::Identity());
    EXPECT_EQ(node->GetRenderOpacity(), fixed::One());
    EXPECT_TRUE(node->GetEffectiveVisibility());
    EXPECT_TRUE(node->IsLoaded());
    EXPECT_TRUE(node->IsTransformDirty()) << "loading marks it once more";
    // The first pass loads the node, and that sets the flag again; only the second leaves it
    // clear. Tests that need a clean node therefore call Frame twice.
    Frame();
    EXPECT_FALSE(node->IsTransformDirty());
    EXPECT_EQ(node->GetWorldTransform(), Matrix4::Identity());
}

TEST_F(NodeTest, ComposesPivotScaleRotationAndPositionIntoTheLocalTransform)
{
    // Local = T(+c) x T(p') x S x R x T(-c), p' = p - c with "Position Centering".
    const int exact = 0;
    // 1/64: 90 degrees is 102960 raw radians, not pi / 2, and sine and cosine are
    // table-driven approximations.
    const int rounded = 1024;
    // The x translation works out as c + p' - s * c when nothing is rotated. With position 10,
    // pivot 5 and scale 2 that is 5 + 10 - 10 = 5; with centering p' is 10 - 5 = 5, so it is 5 + 5
    // - 10 = 0.
    struct Case {
        const char *what;
        Vector3 position, rotation, scale, center;
        bool centering;
        double expected[12];
        // Cases without rotation must match to the last bit; those with an angle get the wider
        // margin. In "scale after rotation" the factor 2 lands in the first row; the other order
        // would put it in the first column.
        int tolerance;
    } cases[] = {
        {"translation", V(10, 20, 0), V(0, 0, 0), V(1, 1, 1), V(0, 0, 0), false,
         {1, 0, 0, 10, 0, 1, 0, 20, 0, 0, 1, 0}, exact},
        {"scale then move", V(10, 20, -4), V(0, 0, 0), V(2, 3, 1), V(0, 0, 0), false,
         {2, 0, 0, 10, 0, 3, 0, 20, 0, 0, 1, -4}, exact},
        {"scale about the pivot", V(10, 20, 0), V(0, 0, 0), V(2, 2, 1), V(5, 5, 0), false,
         {2, 0, 0, 5, 0, 2, 0, 15, 0, 0, 1, 0}, exact},
        {"pivot placed at the position", V(10, 20, 0), V(0, 0, 0), V(2, 2, 1), V(5, 5, 0), true,
         {2, 0, 0, 0, 0, 2, 0, 10, 0, 0, 1, 0}, exact},
        {"rotation about the pivot", V(0, 0, 0), V(0, 0, 90), V(1, 1, 1), V(10, 10, 0), false,
         {0, -1, 0, 20, 1, 0, 0, 0, 0, 0, 1, 0}, rounded},
        {"scale after rotation", V(0, 0, 0), V(0, 0, 90), V(2, 1, 1), V(0, 0, 0), false,
         {0, -2, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0}, rounded},
        {"rotation about x", V(0, 0, 0), V(90, 0, 0), V(1, 1, 1), V(0, 0, 0), false,
         {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0}, rounded},
        {"x first, then z", V(0, 0, 0), V(90, 0, 90), V(1, 1, 1), V(0, 0, 0), false,
         {0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0}, rounded},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The node is never attached: CalculateTransform needs only the properties, and it clears
        // the dirty flag itself without a pass.
        Group node;
        node.GetPosition() = c.position;
        node.GetRotation() = c.rotation;
        node.GetScale() = c.scale;
        node.GetCenter() = c.center;
        node.GetPositionCentering() = c.centering;
        node.CalculateTransform();
        EXPECT_TRUE(Near(node.GetLocalTransform(), Rows(c.expected), c.tolerance));
        EXPECT_FALSE(node.IsTransformDirty());
    }
}

TEST_F(NodeTest, ThePivotStaysWhereTheTransformPutsIt)
{
    Group turned;
    turned.GetRotation() = V(0, 0, 90);
    turned.GetCenter() = V(10, 10, 0);
    turned.CalculateTransform();
    // The point lies (10, 0) from the pivot; a quarter turn makes that (0, 10), and adding the
    // pivot back gives (10, 20).
    EXPECT_TRUE(Near(Matrix4::TransformPoint(turned.GetLocalTransform(), V(20, 10, 0)), V(10, 20, 0), 1024));
    // Errors in sine and cosine scale with the distance from the pivot. That distance is zero
    // here, so a few raw units of rounding are enough.
    EXPECT_TRUE(Near(Matrix4::TransformPoint(turned.GetLocalTransform(), V(10, 10, 0)), V(10, 10, 0), 4));

    Group centred;
    centred.GetPositionCentering() = true;
    centred.GetPosition() = V(100, -50, 0);
    centred.GetCenter() = V(10, 10, 0);
    centred.GetRotation() = V(0, 0, 30);
    centred.GetScale() = V(2, 2, 1);
    centred.CalculateTransform();
    // T(-c) takes the pivot to the origin, where scale and rotation leave it, and c + (p - c) then
    // moves it to the position. So it lands on (100, -50) whatever the angle and scale.
    EXPECT_TRUE(Near(Matrix4::TransformPoint(centred.GetLocalTransform(), V(10, 10, 0)), V(100, -50, 0), 8));
}

TEST_F(NodeTest, WorldIsTheParentWorldTimesLocalAndFollowsAnAncestorsChange)
{
    Group *parent = Add(clip, u"parent");
    Group *child = Add(*parent, u"child");
    Group *grandchild = Add(*child, u"grandchild");
    parent->GetPosition() = V(100, 0, 0);
    parent->GetScale() = V(2, 2, 1);
    child->GetPosition() = V(10, 0, 0);
    Frame();
    EXPECT_EQ(parent->GetWorldTransform(), Rows({2, 0, 0, 100, 0, 2, 0, 0, 0, 0, 1, 0}));
    // The parent's scale applies to the child's offset as well: 100 + 2 * 10 = 120.
    EXPECT_EQ(child->GetWorldTransform(), Rows({2, 0, 0, 120, 0, 2, 0, 0, 0, 0, 1, 0}));
    EXPECT_EQ(grandchild->GetWorldTransform(), child->GetWorldTransform()) << "an identity local";

    // Settles the flags that loading set, so that the checks below see only the effect of the new
    // position.
    Frame();
    parent->GetPosition() = V(0, -40, 0);
    EXPECT_TRUE(parent->IsTransformDirty());
    // The change does not mark descendants. Their own flag stays clear, and the next pass has to
    // carry the parent's new transform down to them, here through two levels.
    EXPECT_FALSE(child->IsTransformDirty());
    Frame();
    // x is now 0 + 2 * 10 = 20, and y is the parent's -40.
    EXPECT_EQ(child->GetWorldTransform(), Rows({2, 0, 0, 20, 0, 2, 0, -40, 0, 0, 1, 0}));
    EXPECT_EQ(grandchild->GetWorldTransform(), child->GetWorldTransform());
}

TEST_F(NodeTest, OpacityMultipliesDownTheTree)
{
    // Inputs are percentages and results are factors. For 25 over 200 the result is 0.25 * 2 =
    // 0.5, so the child's 200 is not cut to 100 before multiplying.
    struct Case {
        double parent, child;
        double expected;
    } cases[] = {{50, 50, 0.25}, {100, 50, 0.5}, {50, 100, 0.5}, {0, 100, 0}, {100, 0, 0}, {25, 200, 0.5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.parent) + " over " + std::to_string(c.child));
        // A clip of its own for each case, so the count of three entries at the end holds only
        // this case's nodes.
        MovieClip local;
        local.Stop();
        local.OnAttached(ObjectContext());
        Group *parent = Add(local, u"parent");
        Group *child = Add(*parent, u"child");
        Group *grandchild = Add(*child, u"grandchild");
        parent->GetOpacity() = F(c.parent);
        child->GetOpacity() = F(c.child);
        UpdateContext context;
        local.Update(context);
        EXPECT_EQ(parent->GetRenderOpacity(), F(c.parent / 100));
        EXPECT_EQ(child->GetRenderOpacity(), F(c.expected));
        // The grandchild keeps its default of 100 percent, a factor of 1, so it shows the child's
        // product unchanged.
        EXPECT_EQ(grandchild->GetRenderOpacity(), F(c.expected));
        EXPECT_EQ(local.GetDisplayList()->GetCount(), 3u) << "transparent nodes still update and pass on";
    }
}

TEST_F(NodeTest, VisibilityPassesDownButEveryLiveNodeIsListed)
{
    Group *hidden = Add(clip, u"hidden");
    Group *under = Add(*hidden, u"under");
    Group *shown = Add(clip, u"shown");
    Group *off = Add(*shown, u"off");
    Group *belowOff = Add(*off, u"belowOff");
    hidden->SetVisible(false);
    off->SetVisible(false);
    Frame();
    EXPECT_FALSE(hidden->GetEffectiveVisibility());
    EXPECT_FALSE(under->GetEffectiveVisibility());
    // The node's own flag is untouched by a hidden parent; only the effective value combines the
    // two.
    EXPECT_TRUE(under->GetVisible());
    EXPECT_TRUE(shown->GetEffectiveVisibility());
    EXPECT_FALSE(off->GetEffectiveVisibility());
    EXPECT_FALSE(belowOff->GetEffectiveVisibility());
    // The list is depth first: a node comes before its children, and siblings follow in the order
    // they were attached. Hidden nodes keep their places.
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"hidden", "under", "shown", "off", "belowOff"}));

    // Only the parent changes. The child's effective value follows in the next pass without
    // anything being set on the child.
    hidden->SetVisible(true);
    Frame();
    EXPECT_TRUE(under->GetEffectiveVisibility()) << "recomputed every frame";
}

TEST_F(NodeTest, OnlyTheTransformPropertiesMarkTheTransformDirty)
{
    Group *node = Add(clip, u"node");
    Frame();
    Frame();
    ASSERT_FALSE(node->IsTransformDirty());

    // Comes first, while the flag is known to be clear, because opacity must leave it that way.
    node->GetOpacity() = F(40);
    EXPECT_FALSE(node->IsTransformDirty());
    node->GetPositionCentering() = true;
    EXPECT_TRUE(node->IsTransformDirty());
    // Clears the flag again. Without a pass between the assignments, a flag left by one property
    // would hide that the next one failed to set it.
    Frame();
    node->GetCenter() = V(1, 0, 0);
    EXPECT_TRUE(node->IsTransformDirty());
    Frame();
    node->GetScale() = V(1, 2, 1);
    EXPECT_TRUE(node->IsTransformDirty());
    Frame();
    node->GetRotation() = V(0, 0, 1);
    EXPECT_TRUE(node->IsTransformDirty());
    Frame();
    node->GetPosition() = V(0, 0, 1);
    EXPECT_TRUE(node->IsTransformDirty());
}

// Steps a stopped clip through ten frames by hand and keeps two records: where the node was
// listed, and the opacity it had on each frame.
TEST_F(NodeTest, LiveOnlyInsideItsFrameWindowWhilePropertiesKeepAnimating)
{
    Group *node = Add(clip, u"windowed");
    node->SetInFrame(5);
    node->SetDuration(3);
    std::vector<std::string> events;
    // The unary plus turns the lambda into a plain function pointer, and the vector is handed over
    // by address. It therefore has to live as long as events can fire.
    node->onLoad.Connect(&events, +[](std::vector<std::string> *e, lodrin::SwigScriptObject) { e->push_back("load"); });
    node->onUnload.Connect(&events,
                           +[](std::vector<std::string> *e, lodrin::SwigScriptObject) { e->push_back("unload"); });
    node->GetOpacity().Interpolate(F(0), F(80), 8, 0, 0);

    std::vector<int> live;
    std::vector<fixed> opacity;
    for (int frame = 1; frame <= 10; ++frame) {
        Frame(frame);
        if (clip.GetDisplayList()->Contains(node))
            live.push_back(frame);
        // Recorded on each frame whether the node is live or not, so opacity[i] belongs to frame i
        // + 1.
        opacity.push_back(node->GetOpacity().Get());
    }
    EXPECT_EQ(live, (std::vector<int>{5, 6, 7}));
    // One load on entering at frame 5 and one unload on leaving at frame 8; the live frames in
    // between repeat neither.
    EXPECT_EQ(events, (std::vector<std::string>{"load", "unload"}));
    EXPECT_FALSE(node->IsLoaded());
    // Indexes 0 and 3 are frames 1 and 4, before the window; 7 and 8 are frames 8 and 9, after it.
    EXPECT_LT(opacity[0], opacity[3]) << "animating before the window";
    EXPECT_LT(opacity[7], opacity[8]) << "and after it";
}

TEST_F(NodeTest, ReorderingChildrenChangesTheDrawingOrder)
{
    Group *parent = Add(clip, u"parent");
    Group *a = Add(*parent, u"a");
    Group *b = Add(*parent, u"b");
    Group *c = Add(*parent, u"c");
    Group stranger;

    // From a, b, c this gives b, c, a, and moving c to the front then gives c, b, a. The parent
    // itself stays ahead of its children.
    EXPECT_TRUE(parent->MoveAssetToEnd(a));
    Frame();
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"parent", "b", "c", "a"}));
    EXPECT_TRUE(parent->MoveAssetToBeginning(c));
    Frame();
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"parent", "c", "b", "a"}));

    // A node that is not a direct child is refused with false, null included, and the order
    // checked at the end is unchanged.
    EXPECT_FALSE(parent->MoveAssetToEnd(&stranger));
    EXPECT_FALSE(parent->MoveAssetToBeginning(nullptr));
    EXPECT_FALSE(parent->MoveAssetToEnd(parent)) << "not its own child";
    EXPECT_EQ(parent->GetChildren(), (std::vector<Node *>{c, b, a}));
}

TEST_F(NodeTest, FocusNeighboursAreFoundByInstanceName)
{
    Group *self = Add(clip, u"self");
    Group *left = Add(clip, u"left");
    Group *hiddenParent = Add(clip, u"hiddenParent");
    Group *inside = Add(*hiddenParent, u"inside");
    left->SetFocusable(true);
    inside->SetFocusable(true);
    hiddenParent->SetVisible(false);

    // GetLeftFocus and its siblings only look up the name; the FindFocus calls also ask whether
    // the node accepts focus. No pass runs in this test, so none of the answers depends on one.
    self->SetFocusLeftName(u"left");
    self->SetFocusRightName(u"nobody");
    self->SetFocusUpName(u"inside");
    EXPECT_EQ(self->GetLeftFocus(), left);
    // A name that no node carries gives null, just as having no name does.
    EXPECT_EQ(self->GetRightFocus(), nullptr);
    EXPECT_EQ(self->GetDownFocus(), nullptr) << "no name";
    EXPECT_EQ(self->GetUpFocus(), inside);

    EXPECT_TRUE(left->AcceptsFocus());
    EXPECT_FALSE(self->AcceptsFocus()) << "not focusable";
    EXPECT_FALSE(inside->AcceptsFocus()) << "an ancestor is invisible";
    EXPECT_EQ(self->FindFocusLeft(), left);
    // The name does resolve to `inside`, which is focusable, but its parent is hidden and so the
    // search gives nothing.
    EXPECT_EQ(self->FindFocusUp(), nullptr);
}

TEST_F(NodeTest, ADetachedNodeLeavesTheDisplayListAndDropsItsInputHandlers)
{
    Group *a = Add(clip, u"a");
    Add(clip, u"b");
    Frame();
    ASSERT_EQ(Drawn(), (std::vector<std::string>{"a", "b"}));
    a->onPress.Connect(+[](lodrin::SwigScriptObject, out_param<bool>) {});
    a->onMouseMove.Connect(+[](lodrin::SwigScriptObject) {});
    a->onKeyDown.Connect(+[](lodrin::SwigScriptObject, const tavra::Key &, out_param<bool>) {});

    // No Frame follows: the detach itself has to take the node out of the list, drop the handlers
    // and unload it.
    ASSERT_TRUE(clip.Detach(a));
    EXPECT_EQ(Drawn(), std::vector<std::string>{"b"});
    EXPECT_FALSE(a->onPress.HasHandlers());
    EXPECT_FALSE(a->onMouseMove.HasHandlers());
    EXPECT_FALSE(a->onKeyDown.HasHandlers());
    EXPECT_FALSE(a->IsLoaded()) << "unloaded on the way out";
    delete a;
}

// A list that reuses its rows detaches a row and attaches it again for another
// entry, and the row's script connects its tap handlers anew. What answers a tap
// then is only what was connected since, once each, in the order connected.
class NodeScriptHandlerTest : public NodeTest {
protected:
    NodeScriptHandlerTest()
    {
        L = platform::script::NewState();
        luaopen_tavra(L);
        // Each call of the maker returns a separate closure that adds its name to `log`. The
        // globals `old` and `new` keep the two alive, while `weak` only watches them. The maker is
        // local to this chunk, so it does not clash with the global `tap` that Publish sets.
        Run("log = '' ; weak = setmetatable({}, {__mode = 'v'})\n"
            "local function tap(name) return function(sender, handled) log = log .. name .. ' ' end end\n"
            "old = tap('old') ; new = tap('new') ; weak.old = old ; weak.new = new");
    }
    // Runs before the base's members are destroyed, so the state closes while the clip still
    // exists.
    ~NodeScriptHandlerTest() override { platform::script::Close(L); }

    // A chunk that fails leaves its message on top of the stack, where lua_tostring picks it up.
    void Run(const std::string &code) { ASSERT_EQ(luaL_dostring(L, code.c_str()), 0) << lua_tostring(L, -1); }
    std::string Eval(const std::string &expression)
    {
        // Pushed first because lua_call expects the function below its argument, and the chunk
        // then leaves its result on top. The expression has to yield exactly one value, or the
        // call with one argument would take the wrong stack slots.
        lua_getglobal(L, "tostring");
        EXPECT_EQ(luaL_dostring(L, ("return " + expression).c_str()), 0) << lua_tostring(L, -1);
        lua_call(L, 1, 1);
        // Copied before the pop, since Lua may free the string once it has left the stack.
        std::string value = lua_tostring(L, -1);
        lua_pop(L, 1);
        return value;
    }
    // Publishes the node's release event to the script as `tap`.
    void Publish(Node &node)
    {
        // Hands the script a pointer to the node's own event and not a copy, so `tap` may be used
        // only while that node lives.
        lodrin::SwigScriptObject{lodrin::detail::ILuaEvent::s_pvSwigType, &node.GetOnRelease(), 0}.SetGlobal(L, u"tap");
    }
    // Fires the node's release event; answers what ran.
    std::string Release(Node &node)
    {
        // The log is emptied first, so the answer covers this firing alone; an empty string means
        // no handler ran.
        Run("log = ''");
        bool handled = false;
        node.onRelease.invoke(lodrin::SwigScriptObject(), out_param<bool>(&handled));
        return Eval("log");
    }
    // Takes the same object out and puts it back, the way a list reuses a row. The detach drops
    // its handlers and the attach must not bring them back.
    void Reuse(Group *row)
    {
        ASSERT_TRUE(clip.Detach(row));
        ASSERT_TRUE(clip.Attach(row));
    }

    lua_State *L = nullptr;
};

TEST_F(NodeScriptHandlerTest, AReusedNodeAnswersOnlyWhatWasConnectedSince)
{
    // The fourth case connects old then new before, and new then old after; the answer "new old "
    // shows that the earlier order is forgotten. The fifth connects one function twice and it runs
    // once.
    const struct {
        const char *before; // connected before the node is reused
        const char *after;  // and after
        const char *ran;
    } cases[] = {
        {"tap:connect(old)", "", ""},
        {"tap:connect(old)", "tap:connect(old)", "old "},
        {"tap:connect(old)", "tap:connect(new)", "new "},
        {"tap:connect(old) tap:connect(new)", "tap:connect(new) tap:connect(old)", "new old "},
        {"tap:connect(old) tap:connect(new)", "tap:connect(new) tap:connect(new)", "new "},
        {"tap:connect(old, 1)", "tap:connect(old, 2)", "old "},
        {"tap:connect(old) tap:disconnect(old)", "tap:connect(new)", "new "},
    };
    Group *row = Add(clip, u"row");
    // Once is enough: the row stays the same object through each reuse, so `tap` keeps referring
    // to its event.
    Publish(*row);
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.before) + " | " + c.after);
        Run(c.before);
        Reuse(row);
        EXPECT_FALSE(row->onRelease.HasHandlers()) << "a reused node answers nothing before its script runs";
        EXPECT_EQ(Release(*row), "");
        Run(c.after);
        EXPECT_EQ(Release(*row), c.ran);
        EXPECT_EQ(Release(*row), c.ran) << "and again on the next tap";
        // The row is shared by all the cases, so this one's handlers have to go before the next
        // case connects its own.
        Reuse(row);
    }
    // A self value given again reaches the handler, not the one given before.
    Run("function withSelf(self) log = log .. tostring(self) end ; tap:connect(withSelf, 'first')");
    // Had the first self value survived, the log would read "first"; had both handlers stayed, it
    // would hold both words.
    Reuse(row);
    Run("tap:connect(withSelf, 'second')");
    EXPECT_EQ(Release(*row), "second");
}

// The handlers a detach drops do not keep their script functions alive: a page
// that is gone lets go of them even while its rows wait to be reused.
TEST_F(NodeScriptHandlerTest, ADroppedHandlerHoldsNoScriptFunction)
{
    // The first case is the control: without a detach the connected handler must keep the function
    // alive, which proves that "nil" in the second case comes from the reuse.
    const struct {
        bool reuse;
        const char *left; // what the weak table holds after a collection
    } cases[] = {
        {false, "function"},
        {true, "nil"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reuse);
        Run("old = function(sender, handled) log = log .. 'old ' end ; weak.old = old");
        Group *row = Add(clip, u"row");
        Publish(*row);
        // Clears the script's own references, so that only the handler can still hold the function
        // when the collector runs.
        Run("tap:connect(old) ; old = nil ; tap = nil");
        if (c.reuse)
            Reuse(row);
        // Twice, because objects with finalizers need a second cycle before they and what they
        // hold are freed.
        Run("collectgarbage() ; collectgarbage()");
        EXPECT_EQ(Eval("type(weak.old)"), c.left);
        // Storage a reused node kept takes the next function afresh.
        Publish(*row);
        Run("tap:connect(new)");
        // The row that was not reused still has its first handler, so both run, in the order
        // connected.
        EXPECT_EQ(Release(*row), c.reuse ? "new " : "old new ");
        ASSERT_TRUE(clip.Detach(row));
        delete row;
    }
}

TEST_F(NodeTest, ANodeStandingTwiceInTheDisplayListLeavesWithBothEntries)
{
    // A mask stands before and after its subtree; a draw from the list before the
    // next update must not reach it once it has gone.
    Group *holder = Add(clip, u"holder");
    // The mask is listed once before its child and once after it, giving five entries for four
    // nodes.
    auto *mask = new tavra::GLESMask;
    mask->SetInstanceName(u"mask");
    ASSERT_TRUE(holder->Attach(mask));
    Add(*mask, u"inside");
    Add(clip, u"b");
    Frame();
    ASSERT_EQ(Drawn(), (std::vector<std::string>{"holder", "mask", "inside", "mask", "b"}));

    // Detaching the holder has to remove its whole subtree, four entries in all, and not stop at
    // the first entry for the mask.
    ASSERT_TRUE(clip.Detach(holder));
    EXPECT_EQ(Drawn(), std::vector<std::string>{"b"});
    delete holder;
}

TEST_F(NodeTest, GroupIsAPlainNode)
{
    Group group;
    EXPECT_EQ(std::u16string(group.GetTypeName()), u"Group");
    for (const char16_t *type : {u"Asset", u"SceneGraphObject", u"Node", u"Group"})
        EXPECT_TRUE(group.TypeOf(type));
    EXPECT_FALSE(group.TypeOf(u"MovieClip"));

    // The copy constructor gives a blank node and not a clone, so whoever copies a node has to set
    // the values again.
    Group copy(group);
    EXPECT_FALSE(copy.TypeOf(u"Node")) << "a copy registers nothing";
    EXPECT_EQ(copy.GetScale().Get(), Vector3()) << "and copies no value";
    EXPECT_EQ(copy.GetOpacity().Get(), fixed());
}

// A node that wants pointer and swipe input.
class Listening : public Group {
public:
    // Wanting input is only half of it: the test below shows that such a node is offered only when
    // it is also visible and not fully transparent.
    bool HandlesMouse() override { return true; }
    bool HandlesSwipe() override { return swipe; }
    bool swipe = false;
};

TEST(NodeMovieTest, VisibleOpaqueNodesOfferThemselvesForInput)
{
    // Declared before the clip so that it is destroyed after it. The fixture is not used because
    // its clip has no movie to register listeners with.
    tavra::Movie movie;
    MovieClip clip;
    ObjectContext context;
    context.movie = &movie;
    ASSERT_TRUE(clip.OnAttached(context));
    auto *seen = new Listening;
    auto *transparent = new Listening;
    auto *hidden = new Listening;
    auto *swiping = new Listening;
    transparent->GetOpacity() = fixed();
    hidden->SetVisible(false);
    swiping->swipe = true;
    for (Listening *node : {seen, transparent, hidden, swiping})
        ASSERT_TRUE(clip.Attach(node));

    UpdateContext update;
    clip.Update(update);
    // Nodes update in the order attached and each one goes to the front, so swiping, the last,
    // precedes seen. The transparent and the hidden node are left out although they ask for mouse
    // input.
    EXPECT_EQ(movie.GetMouseListeners(), (std::vector<Node *>{swiping, seen})) << "the last updated first";
    EXPECT_EQ(movie.GetSwipeListeners(), std::vector<Node *>{swiping});

    // Leaves both listener lists at once, without another pass, so the movie holds no pointer to
    // the node when it is deleted.
    ASSERT_TRUE(clip.Detach(swiping));
    EXPECT_EQ(movie.GetMouseListeners(), std::vector<Node *>{seen});
    EXPECT_TRUE(movie.GetSwipeListeners().empty());
    delete swiping;
}

TEST_F(NodeTest, ALeafThatGainsAChildUpdatesIt)
{
    Group *leaf = Add(clip, u"leaf");
    // Two passes let the leaf load and settle with no children, so that the next pass has to
    // notice the child on a node that is otherwise unchanged.
    Frame();
    Frame();
    Group *child = Add(*leaf, u"child");
    child->GetPosition() = V(2, 0, 0);
    Frame();
    EXPECT_TRUE(child->IsLoaded());
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"leaf", "child"}));
    // Entry 3 is the x translation. The leaf is at the identity, so the child's own 2 comes
    // through as it is.
    EXPECT_EQ(child->GetWorldTransform().m[3], F(2)) << Describe(child->GetWorldTransform());
}

} // namespace
