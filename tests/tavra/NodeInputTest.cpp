// A node's pointer, swipe and key input: which events fire for presses, releases,
// moves and swipes under a camera that decides hits, what the node answers, and
// how arrow keys move the focus or bubble up.
#include "foundation/LuaObjectRef.h"
#include "platform/script/Script.h"
#include "tavra/include/Camera.h"
#include "tavra/include/KeyCode.h"
#include "tavra/include/Movie.h"
#include "tavra/include/MovieClip.h"
#include "tavra/include/Node.h"
#include "tavra/include/ObjectNamespace.h"
#include "tavra/include/Selection.h"
#include "tavra/include/TypedKey.h"
#include "tavra/include/UpdateContext.h"
#include "tavra/swig/tavraluabindings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using tavra::Key;
using tavra::MouseButton;
using tavra::MouseButtonEvent;
using tavra::Node;
using tavra::Point;

// Hits every point left of x = 100, for any node.
class LeftHalfCamera : public tavra::Camera {
public:
    bool HitTest(const Point &point, Node *, lodrin::fixed *, lodrin::fixed *) override
    {
        // Counted so that a test can prove the camera was not asked: double clicks and moves
        // without roll handlers must leave this at 0.
        ++tests;
        // The node and y play no part, and the bound is exclusive: x = 99 hits, x = 100 misses. So
        // kInside (10) hits and kOutside (150) misses.
        return point.x < 100;
    }
    std::pair<lodrin::fixed, lodrin::fixed> ScreenToWorld(const Point &) override { return {}; }
    int tests = 0;
};

const Point kInside{10, 10};
const Point kOutside{150, 10};

// Records the node's events as one line; press handlers may claim the input.
struct Recorder {
    // With pointer false only the two key events are connected, so the node gains no pointer
    // handlers from this recorder.
    void Watch(Node &node, bool pointer = true)
    {
        if (pointer) {
            node.onMouseDown.Connect(this, &Recorder::MouseDown);
            node.onMouseUp.Connect(this, &Recorder::MouseUp);
            node.onMouseMove.Connect(this, &Recorder::MouseMove);
            node.onPress.Connect(this, &Recorder::Press);
            node.onRelease.Connect(this, &Recorder::Release);
            node.onReleaseOutside.Connect(this, &Recorder::ReleaseOutside);
            node.onRollOver.Connect(this, &Recorder::RollOver);
            node.onRollOut.Connect(this, &Recorder::RollOut);
        }
        node.onKeyDown.Connect(this, &Recorder::KeyDown);
        node.onKeyUp.Connect(this, &Recorder::KeyUp);
    }
    // The down, up, move and roll handlers get no handled flag, so they can only log. The press,
    // release, outside and key handlers go through Claim and can answer for the input.
    void MouseDown(lodrin::SwigScriptObject) { log += "down "; }
    void MouseUp(lodrin::SwigScriptObject) { log += "up "; }
    void MouseMove(lodrin::SwigScriptObject) { log += "move "; }
    void RollOver(lodrin::SwigScriptObject) { log += "over "; }
    void RollOut(lodrin::SwigScriptObject) { log += "out "; }
    void Press(lodrin::SwigScriptObject, out_param<bool> handled) { Claim("press ", handled); }
    void Release(lodrin::SwigScriptObject, out_param<bool> handled) { Claim("release ", handled); }
    void ReleaseOutside(lodrin::SwigScriptObject, out_param<bool> handled) { Claim("outside ", handled); }
    void KeyDown(lodrin::SwigScriptObject, const Key &key, out_param<bool> handled)
    {
        Claim("keydown:" + std::to_string(key.Code) + " ", handled, claimKeys);
    }
    void KeyUp(lodrin::SwigScriptObject, const Key &key, out_param<bool> handled)
    {
        Claim("keyup:" + std::to_string(key.Code) + " ", handled, claimKeys);
    }
    // The flag is only ever set here, not cleared: a handler that does not claim leaves it as it
    // came. The check on entry therefore covers every claimable event a test fires.
    void Claim(const std::string &what, out_param<bool> &handled, bool claim)
    {
        EXPECT_FALSE(handled.get()) << "the flag starts false";
        log += what;
        if (claim)
            handled.set(true);
    }
    void Claim(const std::string &what, out_param<bool> &handled) { Claim(what, handled, claimPointer); }

    void MovieKey(const Key &key)
    {
        // Logs code, character and repeat flag, as in "movie:37:%:true ". The key must carry at
        // least one character, since at(0) throws on an empty view.
        log += "movie:" + std::to_string(key.Code) + ":" + std::string(1, char(key.Char.view().at(0))) + ":" +
               (key.Repeat ? "true " : "false ");
    }

    std::string Take()
    {
        std::string taken;
        // Swapping with an empty string also clears the log, so each Take gives only the events
        // since the last one and tests can check input step by step.
        taken.swap(log);
        return taken;
    }

    std::string log;
    // Pointer input is claimed by default and keys are not, so a key test that expects true has to
    // set claimKeys or rely on the focus moving.
    bool claimPointer = true;
    bool claimKeys = false;
};

class NodeInputTest : public ::testing::Test {
protected:
    // Records the camera as the node's last update would.
    void PlaceUnder(Node &target, tavra::Camera *under)
    {
        // The node goes on using this camera for later pointer input, after the context itself is
        // gone. So this must come before the input under test, and a second call with null takes
        // the camera away again.
        tavra::UpdateContext context;
        context.Camera = under;
        target.Update(context);
    }

    LeftHalfCamera camera;
    Node node;
    Recorder recorder;
};

TEST_F(NodeInputTest, PressAndReleaseCombinations)
{
    // The press decides whether a release means anything to the node. Pressed at x = 10 and let go
    // at x = 150, it gets "outside"; pressed at 150 and let go at 10, it gets a bare "up", though
    // the release lies on it.
    const struct {
        Point press;
        Point release;
        const char *events;
        bool pressResult;
        bool releaseResult;
    } cases[] = {
        {kInside, kInside, "down press up release ", true, true},
        {kInside, kOutside, "down press up outside ", true, true},
        {kOutside, kInside, "down up ", false, false},
        {kOutside, kOutside, "down up ", false, false},
    };
    // One node runs through all the rows, so each row also checks that the one before ended its
    // press. Were row two's press still pending, row three's release at x = 10 would log "release
    // " as well.
    recorder.Watch(node);
    PlaceUnder(node, &camera);
    for (const auto &c : cases) {
        const bool pressed = node.ProcessMouseButton(MouseButtonEvent::Down, MouseButton::Left, c.press);
        const bool released = node.ProcessMouseButton(MouseButtonEvent::Up, MouseButton::Left, c.release);
        EXPECT_EQ(recorder.Take(), c.events) << c.press.x << " -> " << c.release.x;
        EXPECT_EQ(pressed, c.pressResult) << c.press.x << " -> " << c.release.x;
        EXPECT_EQ(released, c.releaseResult) << c.press.x << " -> " << c.release.x;
    }
}

TEST_F(NodeInputTest, UnclaimedInputAnswersFalse)
{
    // The same events fire as for claimed input; only the answers change, because they come from
    // the handlers' flag and not from the hit.
    recorder.claimPointer = false;
    recorder.Watch(node);
    PlaceUnder(node, &camera);
    EXPECT_FALSE(node.ProcessMouseButton(MouseButtonEvent::Down, MouseButton::Left, kInside));
    EXPECT_FALSE(node.ProcessMouseButton(MouseButtonEvent::Up, MouseButton::Left, kInside));
    EXPECT_EQ(recorder.Take(), "down press up release ");
}

TEST_F(NodeInputTest, OnlyMouseDownHandlersDoNotClaimThePress)
{
    // This handler has no flag to claim with and nothing listens for the press itself, so a hit
    // still answers false. It makes the node a mouse listener but not a swipe listener.
    node.onMouseDown.Connect(&recorder, &Recorder::MouseDown);
    PlaceUnder(node, &camera);
    EXPECT_TRUE(node.HandlesMouse());
    EXPECT_FALSE(node.HandlesSwipe());
    EXPECT_FALSE(node.ProcessMouseButton(MouseButtonEvent::Down, MouseButton::Left, kInside));
    EXPECT_EQ(recorder.Take(), "down ");
}

TEST_F(NodeInputTest, WhichHandlersMakeAListener)
{
    EXPECT_FALSE(node.HandlesMouse());
    EXPECT_FALSE(node.HandlesSwipe());
    // A key handler does not count towards pointer input, so the node still is no mouse listener.
    node.onKeyDown.Connect(&recorder, &Recorder::KeyDown);
    EXPECT_FALSE(node.HandlesMouse());

    Node swiped;
    // A handler for the end of a press is enough for both answers, since a swipe ends a press as
    // an outside release. A roll handler, below, counts for the mouse alone.
    swiped.onReleaseOutside.Connect(&recorder, &Recorder::ReleaseOutside);
    EXPECT_TRUE(swiped.HandlesMouse());
    EXPECT_TRUE(swiped.HandlesSwipe());

    Node rolled;
    rolled.onRollOut.Connect(&recorder, &Recorder::RollOut);
    EXPECT_TRUE(rolled.HandlesMouse());
    EXPECT_FALSE(rolled.HandlesSwipe());
}

TEST_F(NodeInputTest, WithoutACameraNothingHits)
{
    recorder.Watch(node);
    PlaceUnder(node, &camera);
    ASSERT_TRUE(node.ProcessMouseButton(MouseButtonEvent::Down, MouseButton::Left, kInside));
    // The camera goes while a press is pending. From here a point that hit before counts as a
    // miss, which turns the coming release into an outside one.
    PlaceUnder(node, nullptr);
    // The pending press ends outside.
    EXPECT_TRUE(node.ProcessMouseButton(MouseButtonEvent::Up, MouseButton::Left, kInside));
    EXPECT_FALSE(node.ProcessMouseButton(MouseButtonEvent::Down, MouseButton::Left, kInside));
    // The raw move event still fires, but with no hit there is no "over " after it in the log.
    node.ProcessMouseMove(MouseButton::None, kInside);
    EXPECT_EQ(recorder.Take(), "down press up outside down move ");
}

TEST_F(NodeInputTest, AReleaseWithoutReleaseHandlersEndsThePress)
{
    // With onPress alone, the release has no listener and answers false, yet it must still clear
    // the pending press.
    node.onPress.Connect(&recorder, &Recorder::Press);
    PlaceUnder(node, &camera);
    ASSERT_TRUE(node.ProcessMouseButton(MouseButtonEvent::Down, MouseButton::Left, kInside));
    EXPECT_FALSE(node.ProcessMouseButton(MouseButtonEvent::Up, MouseButton::Left, kInside));
    // Handlers connected later do not see the old press.
    node.onReleaseOutside.Connect(&recorder, &Recorder::ReleaseOutside);
    // If the first release had left the press pending, this one at x = 150 would reach the new
    // handler and add "outside " to the log.
    EXPECT_FALSE(node.ProcessMouseButton(MouseButtonEvent::Up, MouseButton::Left, kOutside));
    EXPECT_EQ(recorder.Take(), "press ");
}

TEST_F(NodeInputTest, DoubleClickDoesNothing)
{
    recorder.Watch(node);
    PlaceUnder(node, &camera);
    // Not even the raw down event fires, and the camera count of 0 shows that the node answers
    // before any hit test.
    EXPECT_FALSE(node.ProcessMouseButton(MouseButtonEvent::DoubleClick, MouseButton::Left, kInside));
    EXPECT_EQ(recorder.Take(), "");
    EXPECT_EQ(camera.tests, 0);
}

TEST_F(NodeInputTest, RollOverAndOutToggleOnTestedMoves)
{
    recorder.Watch(node);
    PlaceUnder(node, &camera);
    // Each move logs "move " first, then a roll event only when the hit state differs from the
    // last move's. The five moves give: move over, move, move out, move, move over.
    node.ProcessMouseMove(MouseButton::None, kInside);
    node.ProcessMouseMove(MouseButton::None, kInside);
    node.ProcessMouseMove(MouseButton::None, kOutside);
    node.ProcessMouseMove(MouseButton::None, kOutside);
    node.ProcessMouseMove(MouseButton::None, kInside);
    EXPECT_EQ(recorder.Take(), "move over move move out move move over ");
}

TEST_F(NodeInputTest, MovesWithoutRollHandlersAreNotTested)
{
    // Without a roll handler the hit result would serve nobody, so the move is reported without
    // asking the camera.
    node.onMouseMove.Connect(&recorder, &Recorder::MouseMove);
    PlaceUnder(node, &camera);
    node.ProcessMouseMove(MouseButton::None, kInside);
    EXPECT_EQ(recorder.Take(), "move ");
    EXPECT_EQ(camera.tests, 0);
}

TEST_F(NodeInputTest, ASwipeEndsThePressOutsideWhereverItEnds)
{
    recorder.Watch(node);
    PlaceUnder(node, &camera);
    Key swipe;
    swipe.Code = tavra::KeyCode::SwipeLeft;
    // The log splits as "down press " for this press, "up outside " for the first swipe, though it
    // ends on the node, then a bare "up " for the second swipe and another for the release.
    ASSERT_TRUE(node.ProcessMouseButton(MouseButtonEvent::Down, MouseButton::Left, kInside));
    EXPECT_TRUE(node.ProcessSwipeComplete(swipe, kInside));
    // The press is over: neither a second swipe nor a release sees it.
    EXPECT_FALSE(node.ProcessSwipeComplete(swipe, kInside));
    EXPECT_FALSE(node.ProcessMouseButton(MouseButtonEvent::Up, MouseButton::Left, kInside));
    EXPECT_EQ(recorder.Take(), "down press up outside up up ");
}

TEST_F(NodeInputTest, KeyHandlersSeeTheKeyAndCanClaimIt)
{
    // Keys only, so the log cannot pick up pointer events.
    recorder.Watch(node, false);
    recorder.claimKeys = true;
    Key key;
    key.Code = tavra::KeyCode::Return;
    EXPECT_TRUE(node.ProcessKey(tavra::KeyboardEvent::Down, key));
    EXPECT_TRUE(node.ProcessKey(tavra::KeyboardEvent::Up, key));
    EXPECT_EQ(recorder.Take(), "keydown:13 keyup:13 ");

    // Unclaimed, with nowhere to go: not handled.
    recorder.claimKeys = false;
    EXPECT_FALSE(node.ProcessKey(tavra::KeyboardEvent::Down, key));
}

// A key standing for a tap (Return on the focused node) fires what a tap ends
// with, its release, and nothing of a press or the pointer.
TEST_F(NodeInputTest, ATapByKeyFiresTheReleaseAlone)
{
    recorder.Watch(node);
    EXPECT_TRUE(node.Tap()) << "the release handler claimed it";
    EXPECT_EQ(recorder.Take(), "release ");
    recorder.claimPointer = false;
    EXPECT_FALSE(node.Tap());
    EXPECT_EQ(recorder.Take(), "release ");
}

// Script handlers claim input through the handled flag's "value".
TEST_F(NodeInputTest, ScriptHandlersClaimThroughTheFlag)
{
    lua_State *L = platform::script::NewState();
    ASSERT_EQ(luaopen_tavra(L), 1);
    // press is connected with a self value and receives it before the sender; key is connected
    // without one and starts at the sender. Logging handled.value before setting it shows the flag
    // reaches the script as false. key claims Select (41) and refuses Tab (9).
    ASSERT_EQ(luaL_dostring(L, "log = '' "
                               "function press(self, sender, handled) "
                               "  log = log .. self .. ':' .. tostring(handled.value) .. ' ' handled.value = true end "
                               "function key(sender, k, handled) log = log .. 'key:' .. k.Code .. ' ' "
                               "  handled.value = k.Code == KeyCode_Select end"),
              0);
    lua_getglobal(L, "press");
    lodrin::LuaObjectRef press(L, -1);
    lua_getglobal(L, "key");
    lodrin::LuaObjectRef key(L, -1);
    lua_pushstring(L, "node");
    lodrin::LuaObjectRef self(L, -1);
    // The references keep the two functions and the string, so the stack can be emptied before
    // they are connected.
    lua_settop(L, 0);
    node.GetOnPress().connect(press, self);
    node.GetOnKeyDown().connect(key);
    PlaceUnder(node, &camera);

    EXPECT_TRUE(node.ProcessMouseButton(MouseButtonEvent::Down, MouseButton::Left, kInside));
    Key select;
    select.Code = tavra::KeyCode::Select;
    EXPECT_TRUE(node.ProcessKey(tavra::KeyboardEvent::Down, select));
    Key other;
    other.Code = tavra::KeyCode::Tab;
    EXPECT_FALSE(node.ProcessKey(tavra::KeyboardEvent::Down, other));

    lua_getglobal(L, "log");
    EXPECT_STREQ(lua_tostring(L, -1), "node:false key:41 key:9 ");
    // The node belongs to the fixture and outlives the state, so its script connections are
    // replaced by empty events while the state is still open.
    node.onPress = Node::PressEvent();
    node.onKeyDown = Node::KeyEvent();
    platform::script::Close(L);
}

// Arrow keys inside a small attached tree:
// root
// +-- a ("Left Focus Name" b)
// +-- b
class NodeKeyFocusTest : public ::testing::Test {
protected:
    // Counts the keys that bubble up to it.
    class Root : public Node {
    public:
        bool ProcessKey(tavra::KeyboardEvent::Value event, Key &key) override
        {
            // Counted before the base class handles the key, so a key that ends up unhandled is
            // counted too.
            ++keys;
            return Node::ProcessKey(event, key);
        }
        int keys = 0;
    };

    void SetUp() override
    {
        tavra::ObjectContext context;
        context.movie = movie.get();
        context.clip = &clip;
        // The context's pointer shares in the counted ownership of the name space, so nothing here
        // deletes names directly.
        context.nameSpace = tavra::NamespacePtr(names);
        ASSERT_TRUE(root.OnAttached(context));
        a = new Node;
        b = new Node;
        ASSERT_TRUE(root.Attach(a));
        ASSERT_TRUE(root.Attach(b));
        // The nodes have no instance name, so attaching does not register them. Focus names are
        // looked up in the name space, and without these two entries "b" would lead nowhere.
        names->RegisterName(u"a", a);
        names->RegisterName(u"b", b);
        for (Node *n : {a, b})
            n->SetFocusable(true);
        // The link runs one way: Left on a leads to b, while b names no neighbour of its own.
        a->SetFocusLeftName(Bstrlib::BString(u"b"));
        ASSERT_TRUE(a->Focus());
    }
    // Undoes the OnAttached of SetUp while the movie and the clip still exist.
    void TearDown() override { root.OnDetached(); }

    bool Arrow(Node *on, uint32_t code)
    {
        Key key;
        key.Code = code;
        return on->ProcessKey(tavra::KeyboardEvent::Down, key);
    }

    // Members are destroyed in reverse order, so root goes before the clip and the movie it was
    // attached with. Keep root declared after them.
    std::unique_ptr<tavra::Movie> movie = std::make_unique<tavra::Movie>();
    tavra::MovieClip clip;
    tavra::ObjectNamespace *names = new tavra::ObjectNamespace;
    Root root;
    Node *a = nullptr;
    Node *b = nullptr;
};

TEST_F(NodeKeyFocusTest, AnArrowMovesTheFocusToTheNamedNeighbour)
{
    EXPECT_TRUE(Arrow(a, tavra::KeyCode::Left));
    EXPECT_EQ(movie->GetSelection()->GetFocus(), b);
    EXPECT_TRUE(b->HasFocus());
    // A key that moves the focus is used up at the node, so the root must not see it.
    EXPECT_EQ(root.keys, 0);
}

TEST_F(NodeKeyFocusTest, WithoutANeighbourTheKeyBubbles)
{
    // Right, Up and Down have no focus name on a, and A is no arrow. Each of the four climbs to
    // the root once and comes back unhandled.
    for (uint32_t code : {tavra::KeyCode::Right, tavra::KeyCode::Up, tavra::KeyCode::Down, tavra::KeyCode::A})
        EXPECT_FALSE(Arrow(a, code)) << code;
    EXPECT_EQ(root.keys, 4);
    EXPECT_EQ(movie->GetSelection()->GetFocus(), a);
}

TEST_F(NodeKeyFocusTest, AnInvisibleNeighbourIsPassedOver)
{
    // b stays registered and focusable; being hidden is enough to rule it out, and the key then
    // bubbles as if a named no neighbour.
    b->SetVisible(false);
    EXPECT_FALSE(Arrow(a, tavra::KeyCode::Left));
    EXPECT_EQ(root.keys, 1);
    EXPECT_EQ(movie->GetSelection()->GetFocus(), a);
}

// From the movie's entry point: the keyboard hears the key first, then the
// focused node moves the focus.
TEST_F(NodeKeyFocusTest, TheMoviesKeyReachesTheFocusedNode)
{
    Recorder keys;
    movie->GetKeyboard()->onKeyDown.Connect(&keys, &Recorder::MovieKey);
    EXPECT_TRUE(movie->ProcessKeyEvent(tavra::KeyboardEvent::Down, tavra::KeyCode::Left, true));
    // The keyboard's listener hears the key although the focus move is what handles it. No typed
    // text was given, so the character follows the code: 37 is '%'. The last field is the repeat
    // argument.
    EXPECT_EQ(keys.Take(), "movie:37:%:true ");
    EXPECT_EQ(movie->GetSelection()->GetFocus(), b);
    // b has no neighbour: the key is not handled.
    EXPECT_FALSE(movie->ProcessKeyEvent(tavra::KeyboardEvent::Down, tavra::KeyCode::Left, false));
    // Only the second key bubbled; the first ended at a, which moved the focus.
    EXPECT_EQ(root.keys, 1);
    // The recorder is local and the movie outlives it, so the connection has to go before the test
    // returns.
    movie->GetKeyboard()->onKeyDown.Disconnect(&keys, &Recorder::MovieKey);
}

// What shows over the rest (a dialog) takes the keys: a key reaches the focus only
// inside it, the movie's own key listeners hear nothing, and a focus outside it
// hears nothing either; the key is taken all the same.
TEST_F(NodeKeyFocusTest, AKeyForWhatShowsOverTheRestReachesOnlyTheFocusInsideIt)
{
    Recorder keys, under, over;
    movie->GetKeyboard()->onKeyDown.Connect(&keys, &Recorder::MovieKey);
    under.Watch(*a, false);
    over.Watch(*b, false);
    const char16_t typed = u'\r';
    // The focus (a) is outside b.
    EXPECT_TRUE(tavra::ProcessTypedKeyEventWithin(*movie, *b, tavra::KeyboardEvent::Down, tavra::KeyCode::Return, false,
                                                  std::u16string_view(&typed, 1)));
    // The call answered true, yet neither the focused node, the movie's listeners nor the root
    // heard anything: the key is swallowed.
    EXPECT_EQ(under.Take(), "");
    EXPECT_EQ(keys.Take(), "");
    EXPECT_EQ(root.keys, 0);
    // Inside it: the focused node hears the key, and its arrows move the focus as ever.
    ASSERT_TRUE(b->Focus());
    // Gives b a way back to a, needed for the Right key below.
    b->SetFocusRightName(Bstrlib::BString(u"a"));
    EXPECT_TRUE(tavra::ProcessTypedKeyEventWithin(*movie, *b, tavra::KeyboardEvent::Down, tavra::KeyCode::Return, false,
                                                  std::u16string_view(&typed, 1)));
    // The recorder on b claims no keys, so the true answer comes from the key being taken for the
    // dialog and not from a handler.
    EXPECT_EQ(over.Take(), "keydown:13 ");
    EXPECT_TRUE(tavra::ProcessTypedKeyEventWithin(*movie, root, tavra::KeyboardEvent::Down, tavra::KeyCode::Right,
                                                  false, std::u16string_view()));
    // With root as the limit, both nodes lie inside it, so Right on b may move the focus across to
    // a.
    EXPECT_EQ(movie->GetSelection()->GetFocus(), a);
    EXPECT_EQ(keys.Take(), "") << "the movie's key listeners heard a key meant for what shows over them";
    movie->GetKeyboard()->onKeyDown.Disconnect(&keys, &Recorder::MovieKey);
}

TEST_F(NodeKeyFocusTest, KeyUpNeverMovesTheFocus)
{
    Key key;
    // The same key as a Down event would move the focus to b, so only the event kind makes the
    // difference here.
    key.Code = tavra::KeyCode::Left;
    EXPECT_FALSE(a->ProcessKey(tavra::KeyboardEvent::Up, key));
    EXPECT_EQ(movie->GetSelection()->GetFocus(), a);
}

} // namespace
