// Clips: the frame counter wrapping at the total frame count, the play state, the
// display list rebuilt in update order and drawn by visibility, independent
// script states and name spaces, the default focus, and trees loaded from a
// written movie document.
#include "platform/script/Script.h"
#include "tavra/include/Behavior.h"
#include "tavra/include/Group.h"
#include "tavra/include/Movie.h"
#include "tavra/include/MovieClip.h"
#include "tavra/include/NameHash.h"
#include "tavra/include/ObjectNamespace.h"
#include "tavra/include/Platform.h"
#include "tavra/include/Selection.h"
#include "tavra/include/UpdateContext.h"
#include "tavra/src/BinaryDeserializer.h"
#include "tavra/swig/tavraluabindings.h"
#include "tests/support/MovieDocumentBuilders.h"
#include "tests/support/MovieDocumentWriter.h"
#include "tests/support/Narrow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using testsupport::Narrow;

using testsupport::Property;
using testsupport::Object;
using testsupport::Children;

using lodrin::fixed;
using tavra::Group;
using tavra::IDeserializerNode;
using tavra::Matrix4;
using tavra::MovieClip;
using tavra::Node;
using tavra::ObjectContext;
using tavra::UpdateContext;
using tavra::Vector3;
using testsupport::MovieDocumentNode;
using testsupport::MovieDocumentWriter;

// Flattens the list to names in list order, so that a single comparison checks both membership and
// order.
std::vector<std::string> Names(const tavra::DisplayList &list)
{
    std::vector<std::string> names;
    for (Node *node : list)
        names.push_back(Narrow(node->GetInstanceName()));
    return names;
}

// Loads the tavra script bindings into a throwaway state. The static initialiser runs once per
// process, so calling this from every test's SetUp costs nothing after the first.
void FillScriptTypes()
{
    static const bool filled = [] {
        lua_State *L = platform::script::NewState();
        luaopen_tavra(L);
        platform::script::Close(L);
        return true;
    }();
    (void)filled;
}

// A group that notes what reaches it.
class Recording : public Group {
public:
    // The log is borrowed, so it has to outlive the node. The tests declare it before the clip for
    // that reason.
    Recording(const char16_t *name, std::vector<std::string> *log) : m_log(log) { SetInstanceName(name); }

    // Render only notes the call, without passing it to Group, so drawing needs no real context
    // and a null one will do.
    void Render(tavra::RenderContext *) override { Note("render"); }
    void StopAll() override
    {
        // Noting before delegating to Group puts a parent ahead of its children in the log, so the
        // log shows the order of the walk. SetFrameAll does the same.
        Note("stop");
        Group::StopAll();
    }
    void SetFrameAll(int frame) override
    {
        Note("frame " + std::to_string(frame));
        Group::SetFrameAll(frame);
    }

private:
    void Note(const std::string &what) { m_log->push_back(what + " " + Narrow(GetInstanceName())); }

    std::vector<std::string> *m_log;
};

// Makes a node whose window starts at frame in and ends before in + duration: 3 and 10 cover
// frames 3 to 12. The caller gets a bare pointer and hands it to a clip with Attach; a test that
// detaches a node deletes it itself.
Group *Windowed(const char16_t *name, int in, int duration)
{
    auto *group = new Group;
    group->SetInstanceName(name);
    group->SetInFrame(in);
    group->SetDuration(duration);
    return group;
}

// Group is the one asset type registered here, which is why the document test can use any other
// type name as an unknown one.
class TestPlatform : public tavra::Platform {
public:
    TestPlatform() { RegisterAsset<Group>(u"Group"); }
};

class TestMovie : public tavra::Movie {
public:
    TestMovie() { m_platform = new TestPlatform; }
};

class MovieClipTest : public ::testing::Test {
protected:
    void SetUp() override { FillScriptTypes(); }

    // One update pass; answers whether the clip asked for another frame.
    bool Pass(MovieClip &clip)
    {
        // The flag is cleared before the update, so a true answer can only come from the clip.
        // Each pass gets a new context and carries nothing over from the last one.
        UpdateContext context;
        context.UpdateRequested = false;
        clip.Update(context);
        return context.UpdateRequested;
    }
};

TEST_F(MovieClipTest, WrapsAtItsTotalFrameCount)
{
    MovieClip clip;
    ASSERT_TRUE(clip.OnAttached(ObjectContext()));
    clip.Attach(Windowed(u"first", 1, 40));
    clip.Attach(Windowed(u"second", 10, 61));
    // The total is the largest in + duration among the children: 1 + 40 = 41 against 10 + 61 = 71.
    // It is an exclusive end, so the last frame shown is 70.
    EXPECT_EQ(clip.GetTotalFrames(), 71);

    std::vector<int> frames;
    for (int i = 0; i < 75; ++i) {
        // The frame is noted before the pass moves it, so frames[i] is the frame that pass i
        // started on and frames[0] is the initial 1.
        frames.push_back(clip.GetCurrentFrame());
        EXPECT_TRUE(Pass(clip));
    }
    EXPECT_EQ(frames.front(), 1);
    EXPECT_EQ(frames[69], 70);
    EXPECT_EQ(frames[70], 1) << "70 + 1 reaches the total";
    EXPECT_EQ(frames[74], 5);
    EXPECT_EQ(*std::max_element(frames.begin(), frames.end()), 70);
}

// With a total of 0 there is no frame to advance to, so the counter has to stay at 1 rather than
// run on or drop to 0, while the clip still counts as playing and requests updates.
TEST_F(MovieClipTest, AClipWithoutNodesStaysOnFrameOneAndKeepsAskingForFrames)
{
    MovieClip clip;
    ASSERT_TRUE(clip.OnAttached(ObjectContext()));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(Pass(clip));
        EXPECT_EQ(clip.GetCurrentFrame(), 1);
    }
    EXPECT_EQ(clip.GetTotalFrames(), 0);
}

TEST_F(MovieClipTest, PlayOrStopBeforeTheFirstLoadWinsOverTheInitialPlayState)
{
    enum Call { None, CallPlay, CallStop };
    struct Case {
        int initial;
        Call call;
        bool playing;
    } cases[] = {{1, None, true}, {0, None, false}, {1, CallStop, false}, {0, CallPlay, true}};
    // The call is made after the attach but before the first update, which is where the initial
    // play state takes effect. An explicit Play or Stop must survive that step; without one the
    // initial value decides. A playing clip shows frame 2 after the pass, a stopped one still 1.
    for (const Case &c : cases) {
        SCOPED_TRACE("initial " + std::to_string(c.initial) + ", call " + std::to_string(c.call));
        MovieClip clip;
        clip.SetInitialPlayState(c.initial);
        clip.Attach(Windowed(u"long", 1, 100));
        ASSERT_TRUE(clip.OnAttached(ObjectContext()));
        if (c.call == CallPlay)
            clip.Play();
        if (c.call == CallStop)
            clip.Stop();
        EXPECT_EQ(Pass(clip), c.playing);
        EXPECT_EQ(clip.GetPlaying(), c.playing);
        EXPECT_EQ(clip.GetCurrentFrame(), c.playing ? 2 : 1);
    }
}

TEST_F(MovieClipTest, StopFromTheClipsOwnOnLoadKeepsItStopped)
{
    MovieClip clip;
    // The handler runs inside the first update, so Stop has to hold against the play state being
    // set up in that same pass. The unary plus turns the lambda into a plain function pointer,
    // which receives the clip given to Connect as its first argument.
    clip.onLoad.Connect(&clip, +[](MovieClip *self, lodrin::SwigScriptObject) { self->Stop(); });
    ASSERT_TRUE(clip.OnAttached(ObjectContext()));
    EXPECT_FALSE(Pass(clip));
    EXPECT_FALSE(clip.GetPlaying());
}

TEST_F(MovieClipTest, TotalFramesFollowAttachedChildrenNotLaterChanges)
{
    MovieClip clip;
    ASSERT_TRUE(clip.OnAttached(ObjectContext()));
    Group *first = Windowed(u"first", 1, 10);
    clip.Attach(first);
    Pass(clip);
    EXPECT_EQ(clip.GetTotalFrames(), 11);

    clip.Attach(Windowed(u"later", 20, 5));
    EXPECT_EQ(clip.GetTotalFrames(), 25) << "a child attached after load extends it";

    // The window would now end at 1 + 100 = 101, but the total is worked out when a child is
    // attached, not when its window changes, so it stays at 20 + 5 = 25.
    first->SetDuration(100);
    EXPECT_EQ(clip.GetTotalFrames(), 25) << "a changed window does not";

    ASSERT_TRUE(clip.Detach(first));
    EXPECT_EQ(clip.GetTotalFrames(), 25) << "Detach does not report to the clip";
    delete first;
}

TEST_F(MovieClipTest, TheDisplayListFollowsUpdateOrderAndRenderSkipsInvisibleEntries)
{
    std::vector<std::string> log;
    MovieClip clip;
    // Stopping the clip keeps it on frame 1, so both updates below see the same nodes.
    clip.Stop();
    ASSERT_TRUE(clip.OnAttached(ObjectContext()));
    auto *a = new Recording(u"a", &log);
    auto *b = new Recording(u"b", &log);
    clip.Attach(a);
    a->Attach(new Recording(u"a1", &log));
    a->Attach(new Recording(u"a2", &log));
    clip.Attach(b);
    clip.Attach(new Recording(u"c", &log));
    b->SetVisible(false);

    // A clip collects its nodes in its own list, and swaps the context's pointer only while it
    // updates. The enclosing list must come back unchanged, or later siblings of the clip would be
    // collected in the wrong place.
    tavra::DisplayList outer;
    UpdateContext context;
    context.DisplayList = &outer;
    clip.Update(context);
    EXPECT_EQ(context.DisplayList, &outer) << "the enclosing list comes back";
    EXPECT_TRUE(outer.IsEmpty());
    // The list is in depth-first order, parents first. The hidden b is still an entry, because
    // visibility is checked when drawing and not when collecting; that is why b is missing only
    // from the render log.
    EXPECT_EQ(Names(*clip.GetDisplayList()), (std::vector<std::string>{"a", "a1", "a2", "b", "c"}));

    clip.Render(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"render a", "render a1", "render a2", "render c"}));

    clip.Update(context);
    EXPECT_EQ(clip.GetDisplayList()->GetCount(), 5u) << "rebuilt, not appended to";
}

TEST_F(MovieClipTest, PlayStopAndFrameReachEveryNodeBelow)
{
    std::vector<std::string> log;
    MovieClip clip;
    ASSERT_TRUE(clip.OnAttached(ObjectContext()));
    auto *a = new Recording(u"a", &log);
    clip.Attach(a);
    a->Attach(new Recording(u"a1", &log));
    clip.Attach(new Recording(u"b", &log));

    clip.StopAll();
    EXPECT_FALSE(clip.GetPlaying());
    clip.SetFrameAll(7);
    EXPECT_EQ(clip.GetCurrentFrame(), 7);
    // Each call walks the whole tree, parents first, before the next begins. PlayAll comes after
    // this check and Recording does not override it, so it leaves no entry.
    EXPECT_EQ(log, (std::vector<std::string>{"stop a", "stop a1", "stop b", "frame 7 a", "frame 7 a1", "frame 7 b"}));
    clip.PlayAll();
    EXPECT_TRUE(clip.GetPlaying());
}

// Evaluates an expression in the state and returns its text; a chunk that fails to load or run
// gives "error". Wrapping it in tostring means nil and userdata also come back as strings.
std::string Global(lua_State *L, const char *expression)
{
    const std::string chunk = std::string("return tostring(") + expression + ")";
    if (luaL_dostring(L, chunk.c_str()) != 0)
        return "error";
    // The text is copied before the pop, since Lua may free the string once it has left the stack.
    std::string value = lua_tostring(L, -1);
    lua_pop(L, 1);
    return value;
}

TEST_F(MovieClipTest, AnIndependentClipMakesItsOwnStateAndNameSpace)
{
    TestMovie movie;
    std::vector<lua_State *> announced;
    // Connecting before the attach is what makes the clip create its state during OnAttached: the
    // listener has to be told of the state as soon as the clip is attached. The test below
    // connects afterwards to get the late creation.
    movie.OnConnectExternalLuaBindings.Connect(&announced,
                                               +[](std::vector<lua_State *> *seen, lua_State *L) { seen->push_back(L); });
    MovieClip clip;
    Group *door = Windowed(u"door", 1, 10);
    clip.Attach(door);
    ObjectContext context;
    // A movie but no script state in the context makes the clip independent, so it creates both
    // the state and the name space itself.
    context.movie = &movie;
    ASSERT_TRUE(clip.OnAttached(context));

    lua_State *L = clip.GetLuaState();
    ASSERT_NE(L, nullptr);
    EXPECT_EQ(announced, std::vector<lua_State *>{L});
    EXPECT_EQ(Global(L, "_tavra_environment"), "player");
    EXPECT_EQ(Global(L, "swig_type(_root)"), "tavra::MovieClip *");
    EXPECT_EQ(Global(L, "swig_type(door)"), "tavra::Group *") << "registered names are globals";
    ASSERT_NE(clip.GetNamespace(), nullptr);
    tavra::Asset *found = nullptr;
    EXPECT_TRUE(clip.GetNamespace()->FindName(u"door", &found));
    EXPECT_EQ(found, door);
    EXPECT_EQ(door->GetLUAState(), L);
    EXPECT_EQ(door->GetNamespace(), clip.GetNamespace());

    ASSERT_TRUE(clip.OnDetached());
    EXPECT_EQ(clip.GetLuaState(), nullptr) << "closed with the detach";
    // Detaching closes the state for good; the second attach builds another, and the listener
    // hears of that one too, which makes two announcements.
    ASSERT_TRUE(clip.OnAttached(context));
    EXPECT_NE(clip.GetLuaState(), nullptr) << "a new one on the next attach";
    EXPECT_EQ(announced.size(), 2u);
}

// With nobody listening for new states, an independent clip makes its state on
// first need; what a script then finds is what an attach-time state would hold.
TEST_F(MovieClipTest, AClipNobodyListensForMakesItsStateOnFirstNeed)
{
    TestMovie movie;
    MovieClip clip;
    Group *door = Windowed(u"door", 1, 10);
    // Both nodes are called "door" but start at different frames, 1 and 7, so GetInFrame tells
    // later which of them owns the global.
    Group *twin = Windowed(u"door", 7, 10);
    Group *gone = Windowed(u"gone", 1, 10);
    clip.Attach(door);
    clip.Attach(twin);
    clip.Attach(gone);
    ObjectContext context;
    context.movie = &movie;
    ASSERT_TRUE(clip.OnAttached(context));

    // Connected after the attach: an attach-time state would not have reached it.
    std::vector<lua_State *> announced;
    movie.OnConnectExternalLuaBindings.Connect(&announced,
                                               +[](std::vector<lua_State *> *seen, lua_State *L) { seen->push_back(L); });
    // The node leaves before any state exists, so its name must not turn up when the state is
    // filled later.
    ASSERT_TRUE(clip.Detach(gone));
    delete gone;

    // Asking through a child is the first need here: it makes the clip's state, and the clip and
    // the sibling then answer with the same one.
    lua_State *L = twin->GetLUAState();
    ASSERT_NE(L, nullptr);
    EXPECT_EQ(clip.GetLuaState(), L);
    EXPECT_EQ(door->GetLUAState(), L);
    // Making the state late does not announce it, not even to a listener that is connected by
    // then.
    EXPECT_TRUE(announced.empty());
    EXPECT_EQ(lodrin::GetLuaStateRecord(L)->movie, &movie);
    EXPECT_EQ(Global(L, "_tavra_environment"), "player");
    EXPECT_EQ(Global(L, "swig_type(_root)"), "tavra::MovieClip *");
    EXPECT_EQ(Global(L, "door:GetInFrame()"), "1") << "the first to register the name keeps it";
    EXPECT_EQ(Global(L, "gone"), "nil");

    Group *late = Windowed(u"late", 1, 10);
    // Once the state exists, a newly attached node gets its global straight away, without waiting
    // for an update.
    clip.Attach(late);
    EXPECT_EQ(Global(L, "swig_type(late)"), "tavra::Group *");

    ASSERT_TRUE(clip.OnDetached());
    EXPECT_EQ(clip.GetLuaState(), nullptr);
    EXPECT_EQ(door->GetLUAState(), nullptr);
    EXPECT_TRUE(announced.empty());
}

// An inline script is what first needs the state, on the clip's first update;
// a clip without any script never makes one.
TEST_F(MovieClipTest, AnInlineScriptMakesTheStateItRunsIn)
{
    for (const bool scripted : {false, true}) {
        TestMovie movie;
        MovieClip clip;
        clip.Stop();
        Group *lamp = Windowed(u"lamp", 1, 10);
        if (scripted)
            *static_cast<tavra::ScriptProperty *>(lamp->GetPropertyList()->Find(NameHash(u"Script"))) =
                Bstrlib::BString(u"ranIn = this:GetInstanceName()");
        clip.Attach(lamp);
        ObjectContext context;
        context.movie = &movie;
        ASSERT_TRUE(clip.OnAttached(context));
        Pass(clip);
        // The two runs differ only in the script property, so the state can only come from running
        // the script. The script stores its own node's name in a global, which shows that "this"
        // was the lamp.
        EXPECT_EQ(clip.HasLuaState(), scripted);
        if (scripted) {
            EXPECT_EQ(Global(clip.GetLuaState(), "ranIn"), "lamp");
        }
    }
}

TEST_F(MovieClipTest, AClipGivenAStateUsesItAndStartsANameSpaceOverIt)
{
    lua_State *L = platform::script::NewState();
    {
        MovieClip clip;
        clip.Attach(Windowed(u"lamp", 1, 10));
        ObjectContext context;
        // Passing a state makes the clip a guest in it: the clip reports no state of its own, yet
        // still registers its names there.
        context.state = L;
        ASSERT_TRUE(clip.OnAttached(context));
        EXPECT_EQ(clip.GetLuaState(), nullptr) << "not independent";
        ASSERT_NE(clip.GetNamespace(), nullptr);
        lua_getglobal(L, "lamp");
        EXPECT_TRUE(lua_isuserdata(L, -1));
        lua_pop(L, 1);
    }
    // The inner block has ended, so the clip is destroyed while L is still open. That order
    // matters, because removing the name clears its global in L.
    lua_getglobal(L, "lamp");
    EXPECT_TRUE(lua_isnil(L, -1)) << "the name leaves with the clip";
    lua_pop(L, 1);
    platform::script::Close(L);
}

TEST_F(MovieClipTest, TheDefaultFocusIsAppliedOnceAndForgottenWhenItsNodeLeaves)
{
    TestMovie movie;
    MovieClip clip;
    clip.Stop();
    clip.SetDefaultFocus(u"button");
    Group *button = Windowed(u"button", 1, 10);
    Group *other = Windowed(u"other", 1, 10);
    button->SetFocusable(true);
    other->SetFocusable(true);
    clip.Attach(button);
    clip.Attach(other);
    ObjectContext context;
    context.movie = &movie;
    ASSERT_TRUE(clip.OnAttached(context));

    // The same context serves both updates on purpose. DefaultFocusApplied stays true after the
    // first, which is what keeps the second from setting a focus again.
    UpdateContext update;
    clip.Update(update);
    EXPECT_TRUE(update.DefaultFocusApplied);
    EXPECT_EQ(movie.GetSelection()->GetFocus(), button);
    EXPECT_TRUE(button->HasFocus());

    ASSERT_TRUE(clip.Detach(button));
    EXPECT_EQ(movie.GetSelection()->GetFocus(), nullptr) << "the departing node refuses the default focus";
    EXPECT_EQ(clip.GetFocusChild(), nullptr) << "the clip keeps no pointer to a node that left";
    delete button;
    // With its focus child gone the clip has nothing to pass the focus to, so it must refuse
    // rather than reach for the deleted node.
    EXPECT_FALSE(clip.AcceptsFocus());

    clip.Update(update);
    EXPECT_EQ(movie.GetSelection()->GetFocus(), nullptr) << "applied at most once per pass context";

    // A new default name is looked up among the nodes already attached, so Focus can find "other"
    // without another attach or update.
    clip.SetDefaultFocus(u"other");
    EXPECT_TRUE(clip.Focus());
    EXPECT_EQ(movie.GetSelection()->GetFocus(), other) << "focusing a clip focuses its focus child";
    EXPECT_EQ(clip.GetFocusChild(), other);
}

// Set by a finaliser when the state it lives in closes.
bool g_stateClosed = false;
// Has to stay 0: a name that leaves after the close would touch a state that no longer exists.
int g_lateUnregistrations = 0;
int g_unregistrations = 0;

// Counts the names that leave after their clip's state was closed: each leaving
// name clears its global in that state.
class WatchingNamespace : public tavra::ObjectNamespace {
public:
    bool UnregisterName(const char16_t *name, tavra::Asset *asset) override
    {
        ++g_unregistrations;
        if (g_stateClosed)
            ++g_lateUnregistrations;
        return ObjectNamespace::UnregisterName(name, asset);
    }
};

TEST_F(MovieClipTest, EveryNameLeavesBeforeTheClipClosesItsState)
{
    // The flag and the counters are globals that outlive a run, so they are reset for when the
    // test is repeated in one process.
    g_stateClosed = false;
    g_lateUnregistrations = 0;
    g_unregistrations = 0;
    // Held outside the inner block, so the name space is still there to count while the clip is
    // being destroyed.
    tavra::NamespacePtr names(new WatchingNamespace);
    {
        MovieClip clip;
        auto *behavior = new tavra::Behavior;
        behavior->SetInstanceName(u"script");
        clip.Attach(behavior);
        clip.Attach(Windowed(u"node", 1, 10));
        ObjectContext context;
        context.nameSpace = names;
        ASSERT_TRUE(clip.OnAttached(context));
        lua_State *L = clip.GetLuaState();
        ASSERT_NE(L, nullptr);
        // A userdata with a __gc finaliser marks the moment of closing, since Lua runs all pending
        // finalisers when a state closes. The __gc field is set before the metatable is attached,
        // because newer Lua versions only register the finaliser at that point.
        lua_newuserdata(L, 1);
        lua_newtable(L);
        lua_pushcfunction(L, +[](lua_State *) -> int {
            g_stateClosed = true;
            return 0;
        });
        lua_setfield(L, -2, "__gc");
        lua_setmetatable(L, -2);
        // The registry reference keeps the userdata reachable, so an ordinary garbage collection
        // cannot run the finaliser early and make the state look closed.
        luaL_ref(L, LUA_REGISTRYINDEX);
    }
    EXPECT_TRUE(g_stateClosed);
    // Without this count the check for 0 late ones would also pass if no name had been
    // unregistered at all.
    EXPECT_EQ(g_unregistrations, 2) << "the behaviour and the node";
    EXPECT_EQ(g_lateUnregistrations, 0);
}

// Builds an animated property: one Keyframes child holding a Keyframe, with frame and value, for
// each pair in the order given.
MovieDocumentNode Keyframed(const std::u16string &name, std::vector<std::pair<int, Vector3>> keys)
{
    MovieDocumentNode keyframes(u"Keyframes");
    for (const auto &[frame, value] : keys)
        keyframes.Child(std::move(MovieDocumentNode(u"Keyframe").Value(u"Frame", frame).Value(u"Value", value)));
    return std::move(
        MovieDocumentNode(u"Property").Value(u"Name", name).Value(u"Animated", true).Child(std::move(keyframes)));
}

// Vector3 takes raw 16.16 numbers here, so each whole unit is shifted up by 16 bits: 10 becomes
// 655360.
Vector3 Whole(int x, int y, int z)
{
    return Vector3(x << 16, y << 16, z << 16);
}

TEST_F(MovieClipTest, LoadsATreeFromAMovieDocument)
{
    //   clip [stopped, default focus "arm"] { arm [frames 1-5] { hand (keyframed) }, (unknown), late [3-12] }
    MovieDocumentNode arm = Object(u"Group", u"arm");
    arm.Child(Property(u"Position", Whole(10, 20, 0)))
        .Child(Property(u"Scale", Whole(2, 2, 1)))
        .Child(Property(u"Opacity", 50 << 16))
        .Child(Property(u"Duration", 5))
        .Child(Property(u"Focusable", true))
        .Child(Children({std::move(Object(u"Group", u"hand").Child(
            Keyframed(u"Position", {{1, Whole(0, 0, 0)}, {3, Whole(6, 0, 0)}})))}));
    MovieDocumentNode late = Object(u"Group", u"late");
    late.Child(Property(u"In Frame", 3)).Child(Property(u"Duration", 10));
    MovieDocumentNode root(u"Clip");
    root.Child(Property(u"Initial Play State", 0))
        .Child(Property(u"Default Focus", std::u16string(u"arm")))
        .Child(Children({std::move(arm), Object(u"Sprite3000", u"unknown"), std::move(late)}));

    // The tree goes through the written binary form and back through the reader, so this covers
    // the stored format as well as the clip's own loading.
    const testsupport::Blob bytes = MovieDocumentWriter::Write(root);
    tavra::BinaryDeserializer reader;
    ASSERT_TRUE(reader.LoadFromMemory(bytes.data(), bytes.size(), u"\\clip.tavra"));
    IDeserializerNode::Ptr node;
    ASSERT_TRUE(reader.GetChild(NameHash(u"Clip"), node));

    TestMovie movie;
    MovieClip clip;
    ASSERT_TRUE(clip.Load(node, &movie));
    ASSERT_EQ(clip.GetNodes().size(), 2u) << "the unknown type is skipped";
    // The arm ends at 1 + 5 = 6 and late at 3 + 10 = 13, so the larger end gives the total.
    EXPECT_EQ(clip.GetTotalFrames(), 13);
    EXPECT_EQ(clip.GetInitialPlayState(), 0);
    ObjectContext context;
    context.movie = &movie;
    ASSERT_TRUE(clip.OnAttached(context));

    Node *armNode = clip.GetNodes()[0];
    ASSERT_EQ(armNode->GetChildren().size(), 1u);
    Node *hand = armNode->GetChildren()[0];
    UpdateContext update;
    clip.Update(update);
    EXPECT_FALSE(clip.GetPlaying());
    EXPECT_EQ(movie.GetSelection()->GetFocus(), armNode);
    EXPECT_EQ(Names(*clip.GetDisplayList()), (std::vector<std::string>{"arm", "hand"}));
    // The document stores opacity as a percentage: 50 becomes one half, raw 0x8000. The hand sets
    // none of its own and takes on its parent's half.
    EXPECT_EQ(armNode->GetRenderOpacity(), fixed::FromRaw(0x8000));
    EXPECT_EQ(hand->GetRenderOpacity(), fixed::FromRaw(0x8000));

    // Initial play state 0 keeps the clip stopped, so the update evaluates the frame set here
    // without moving on. Frame 3 is the hand's second key, so its position is exactly 6, with no
    // interpolation involved.
    clip.SetCurrentFrame(3);
    clip.Update(update);
    EXPECT_EQ(hand->GetPosition().Get(), Whole(6, 0, 0));
    EXPECT_EQ(armNode->GetWorldTransform().Get(0, 3), fixed::FromInt(10));
    EXPECT_EQ(hand->GetWorldTransform().Get(0, 3), fixed::FromInt(22)) << "2 x 6 + 10";
    EXPECT_EQ(hand->GetWorldTransform().Get(1, 3), fixed::FromInt(20));
    EXPECT_EQ(Names(*clip.GetDisplayList()), (std::vector<std::string>{"arm", "hand", "late"}));

    // Frame 6 is the first one past the arm's window of 1 to 5. Its child goes with it, although
    // the hand was given no window, and late stays until frame 12.
    clip.SetCurrentFrame(6);
    clip.Update(update);
    EXPECT_EQ(Names(*clip.GetDisplayList()), std::vector<std::string>{"late"});
    EXPECT_FALSE(armNode->IsLoaded());
}

} // namespace
