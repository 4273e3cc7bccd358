// The movie's loading, its fixed-step loop on the fake clock, its render requests
// (seen in a hidden window's queue) and its own request dispatcher.
#include "tavra/include/Movie.h"

#include "foundation/CThreadDispatcher.h"
#include "foundation/ProtectedCall.h"
#include "platform/clock/Clock.h"
#include "platform/window/Window.h"
#include "tavra/include/AssetPlugin.h"
#include "tavra/include/NameHash.h"
#include "tavra/include/Node.h"
#include "tavra/include/Platform.h"
#include "tavra/include/RenderContext.h"
#include "tavra/include/Scene.h"
#include "tavra/include/Stage.h"
#include "tavra/include/Vector3Property.h"
#include "tavra/src/BinaryDeserializer.h"
#include "tests/support/MovieDocumentFolder.h"
#include "tests/support/MovieDocumentWriter.h"
#include "tests/support/MovieDocumentBuilders.h"

#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <string>
#include <functional>
#include <vector>

using testsupport::MovieDocumentFolder;
using testsupport::MovieDocumentNode;
using testsupport::MovieDocumentValue;
using testsupport::MovieDocumentWriter;
namespace window = platform::window;

namespace {

using testsupport::Property;

// A little more than one 1/30 s interval (2184/65536 s), less than two.
constexpr int64_t kStepNs = 33'400'000;


MovieDocumentNode SceneNode(const std::u16string &name)
{
    return std::move(MovieDocumentNode(u"Scene").Child(Property(u"Instance Name", name)));
}

MovieDocumentNode MovieNode(const std::u16string &platform, std::vector<std::u16string> scenes)
{
    MovieDocumentNode movie(u"Movie");
    movie.Child(MovieDocumentNode(u"LibraryManager"));
    movie.Child(Property(u"Platform", platform));
    movie.Child(Property(u"Dimensions", tavra::Size(lodrin::fixed::FromInt(240), lodrin::fixed::FromInt(320))));
    for (const std::u16string &scene : scenes)
        movie.Child(SceneNode(scene));
    return movie;
}

class CountingStage : public tavra::Stage {
public:
    bool BeginScene(tavra::RenderContext *) override
    {
        ++begins;
        return true;
    }
    bool EndScene() override
    {
        ++ends;
        return true;
    }
    int begins = 0;
    int ends = 0;
};

class MovieTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::clock::SetFake(true);
        movie = new tavra::Movie;
    }
    void TearDown() override
    {
        movie.reset();
        if (hwnd)
            window::DestroyWindow(hwnd);
        platform::clock::SetFake(false);
    }

    std::u16string Write(const std::u16string &file, const MovieDocumentNode &root)
    {
        MovieDocumentWriter::WriteFile(folder.HostPath(std::string(file.begin(), file.end())),
                                       MovieDocumentWriter::Write(root));
        return folder.EnginePath(file);
    }

    // A loaded movie with one stopped scene whose updates are counted.
    void LoadStopped()
    {
        ASSERT_TRUE(movie->Load(Write(u"m.tavra", MovieNode(u"GLESPlatform", {u"main"})).c_str(), u"en-US"));
        ASSERT_NE(movie->GetActiveScene(), nullptr);
        movie->GetActiveScene()->Stop();
        movie->GetActiveScene()->onUpdate.Connect(this, &MovieTest::OnSceneUpdate);
    }

    void OnSceneUpdate(lodrin::SwigScriptObject)
    {
        ++updates;
        if (requestDuringUpdate)
            movie->RequestUpdate();
    }

    bool Pass() { return movie->UpdateAndRender(&stage, &context); }

    // Fake nanoseconds that a call let pass (the loop's sleeps move the fake clock).
    template <class F>
    int64_t Slept(F f)
    {
        const int64_t before = platform::clock::PerformanceCounter();
        f();
        return (platform::clock::PerformanceCounter() - before) * 1'000'000'000 /
               platform::clock::PerformanceFrequency();
    }

    window::HWND HostWindow()
    {
        static const bool registered = window::RegisterClass(u"MovieTestHost", &window::DefWindowProc);
        EXPECT_TRUE(registered);
        hwnd = window::CreateWindow(u"MovieTestHost");
        EXPECT_NE(hwnd, nullptr);
        return hwnd;
    }

    // Takes the render requests out of the host window's queue.
    std::vector<window::Message> TakeRequests()
    {
        std::vector<window::Message> taken;
        window::Message message;
        while (window::PeekMessage(message, hwnd, tavra::Movie::kRenderRequestMessage,
                                   tavra::Movie::kRenderRequestMessage, window::PM_REMOVE))
            taken.push_back(message);
        return taken;
    }

    MovieDocumentFolder folder;
    boost::intrusive_ptr<tavra::Movie> movie;
    CountingStage stage;
    tavra::RenderContext context;
    window::HWND hwnd = nullptr;
    int updates = 0;
    bool requestDuringUpdate = false;
};

TEST_F(MovieTest, LoadsTheScenesOfABinaryDocument)
{
    const std::u16string path = Write(u"two.tavra", MovieNode(u"GLESPlatform", {u"first", u"second"}));
    ASSERT_TRUE(movie->Load(path.c_str(), u"en-US"));

    EXPECT_EQ(movie->GetPath(), Bstrlib::BString(path));
    ASSERT_NE(movie->GetPlatform(), nullptr);
    EXPECT_FALSE(movie->GetPlatform()->GetAssetPlugins().IsEmpty()) << "the platform was initialised";
    EXPECT_EQ(movie->GetDimensions().Get(), tavra::Size(lodrin::fixed::FromInt(240), lodrin::fixed::FromInt(320)));
    const tavra::List<tavra::Scene *> &scenes = *movie->GetScenes();
    ASSERT_EQ(scenes.GetCount(), 2);
    EXPECT_EQ(scenes[0]->GetInstanceName(), Bstrlib::BString(u"first"));
    EXPECT_EQ(scenes[1]->GetInstanceName(), Bstrlib::BString(u"second"));
    EXPECT_EQ(movie->GetActiveScene(), scenes[0]);
    for (tavra::Scene *scene : scenes) {
        EXPECT_TRUE(scene->TypeOf(u"Scene"));
        EXPECT_TRUE(scene->TypeOf(u"MovieClip"));
        EXPECT_EQ(std::u16string(scene->GetTypeName()), u"Scene");
        EXPECT_EQ(scene->GetMovie(), movie.get());
    }
}

TEST_F(MovieTest, EachSceneStateIsOfferedToTheHost)
{
    std::vector<lua_State *> states;
    struct Host {
        std::vector<lua_State *> *states;
        void Connect(lua_State *L) { states->push_back(L); }
    } host{&states};
    movie->OnConnectExternalLuaBindings.Connect(&host, &Host::Connect);
    ASSERT_TRUE(movie->Load(Write(u"two.tavra", MovieNode(u"GLESPlatform", {u"a", u"b"})).c_str(), u"en-US"));
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0], (*movie->GetScenes())[0]->GetLuaState());
    EXPECT_EQ(states[1], (*movie->GetScenes())[1]->GetLuaState());
    EXPECT_NE(states[0], states[1]) << "each scene is an independent clip";
}

// A script call of a scene asks for a frame when something may have changed: a
// property changed since the last frame, or the call failed (it may have changed
// something first). One that only computes asks for none.
TEST_F(MovieTest, ScriptCallsOfASceneRequestAFrameOnlyForAChange)
{
    LoadStopped();
    ASSERT_TRUE(movie->Initialize(HostWindow()));
    lua_State *L = movie->GetActiveScene()->GetLuaState();
    ASSERT_NE(L, nullptr);
    struct Case {
        const char *code;
        bool change; // the engine's code changes a property first
        std::size_t requests;
    } const cases[] = {
        {"return 1 + 2", false, 0},
        {"return 1 + 2", true, 1},
        {"error('failed')", false, 1},
    };
    tavra::Vector3Property moved;
    int moves = 0;
    for (const Case &c : cases) {
        movie->UpdateReset();
        EXPECT_FALSE(Pass());
        TakeRequests();
        if (c.change)
            moved = tavra::Vector3(++moves, 0, 0);
        ASSERT_EQ(luaL_loadstring(L, c.code), 0);
        lodrin::ProtectedCall(*lodrin::GetLuaStateRecord(L), 0, 0);
        lua_settop(L, 0);
        EXPECT_EQ(TakeRequests().size(), c.requests) << c.code;
    }
}

// A node that holds on to the document entry it was loaded from, as a template
// kept for later copies would.
class KeepingNode : public tavra::Node {
public:
    bool Load(tavra::IDeserializerNode::Ptr &node, tavra::Movie *movie) override
    {
        kept = node;
        return tavra::Node::Load(node, movie);
    }
    tavra::IDeserializerNode::Ptr kept;
};

// A scene's children load in document order, each from its own entry, whether
// the children before them kept their entries or not; an entry without a type
// ends the load there.
TEST_F(MovieTest, SceneChildrenLoadInOrderWhetherOrNotTheyKeepTheirEntries)
{
    using testsupport::Children;
    using testsupport::Object;
    ASSERT_TRUE(movie->Load(Write(u"lib.tavra", MovieNode(u"GLESPlatform", {})).c_str(), u"en-US", true));
    movie->GetPlatform()->RegisterAssetPlugin(new tavra::AssetPlugin<KeepingNode>(u"KeepingNode"));

    // K keeps its entry, S does not, U is a type no plug-in makes, T has no type.
    struct Case {
        const char *what;
        std::u16string kinds;
        std::u16string loaded;  // the kinds that end up as nodes, in order
        bool loads;
    } const cases[] = {
        {"nobody keeps", u"SSSS", u"SSSS", true},
        {"everybody keeps", u"KKKK", u"KKKK", true},
        {"alternating", u"KSKSSK", u"KSKSSK", true},
        {"an unknown type is skipped", u"KUSUK", u"KSK", true},
        {"no type ends the load", u"SKTSK", u"SK", false},
    };
    for (const Case &c : cases) {
        std::vector<MovieDocumentNode> objects;
        for (size_t i = 0; i < c.kinds.size(); ++i) {
            const std::u16string name = u"item" + std::u16string(1, char16_t(u'0' + i));
            switch (c.kinds[i]) {
            case u'K': objects.push_back(Object(u"KeepingNode", name)); break;
            case u'S': objects.push_back(Object(u"GLESSprite2D", name)); break;
            case u'U': objects.push_back(Object(u"NoSuchType", name)); break;
            default:
                objects.push_back(std::move(MovieDocumentNode(u"Object").Child(Property(u"Instance Name", name))));
            }
        }
        MovieDocumentNode root(u"Scene");
        root.Child(Property(u"Instance Name", std::u16string(u"page")));
        root.Child(Children(std::move(objects)));
        const std::u16string path = Write(u"scene.tavra", root);
        tavra::BinaryDeserializer document;
        ASSERT_TRUE(document.Load(path.c_str())) << c.what;
        tavra::IDeserializerNode::Ptr sceneNode;
        ASSERT_TRUE(document.GetChild(NameHash(u"Scene"), sceneNode)) << c.what;

        tavra::Scene scene;
        EXPECT_EQ(scene.Load(sceneNode, movie.get()), c.loads) << c.what;
        ASSERT_EQ(scene.GetNodes().size(), c.loaded.size()) << c.what;
        std::vector<tavra::IDeserializerNode *> entries;
        size_t at = 0;
        for (size_t i = 0; i < c.loaded.size(); ++i, ++at) {
            while (c.kinds[at] == u'U')
                ++at;
            tavra::Node *node = scene.GetNodes()[i];
            EXPECT_EQ(node->GetInstanceName(), Bstrlib::BString(u"item" + std::u16string(1, char16_t(u'0' + at))))
                << c.what << ", node " << i;
            auto *keeping = dynamic_cast<KeepingNode *>(node);
            EXPECT_EQ(keeping != nullptr, c.loaded[i] == u'K') << c.what << ", node " << i;
            if (!keeping)
                continue;
            // The kept entry still reads as the entry this node came from.
            ASSERT_TRUE(keeping->kept) << c.what;
            Bstrlib::BString type;
            EXPECT_TRUE(keeping->kept->GetValue(NameHash(u"Type"), type)) << c.what;
            EXPECT_EQ(type, Bstrlib::BString(u"KeepingNode")) << c.what;
            tavra::IDeserializerNode::Ptr name;
            ASSERT_TRUE(keeping->kept->GetChild(NameHash(u"Property"), name)) << c.what;
            Bstrlib::BString text;
            EXPECT_TRUE(name->GetValue(NameHash(u"Value"), text)) << c.what;
            EXPECT_EQ(text, node->GetInstanceName()) << c.what;
            entries.push_back(keeping->kept.get());
        }
        for (size_t i = 1; i < entries.size(); ++i)
            EXPECT_NE(entries[i], entries[i - 1]) << c.what << ": each keeper has an entry of its own";
    }
}

TEST_F(MovieTest, NewMovieDefaults)
{
    EXPECT_EQ(movie->GetDimensions().Get(), tavra::Size(lodrin::fixed::FromInt(480), lodrin::fixed::FromInt(640)));
    EXPECT_EQ(movie->GetPropertyList()->Find(NameHash(u"Platform")), &movie->GetPlatformName());
    EXPECT_EQ(movie->GetPlatform(), nullptr);
    EXPECT_EQ(movie->GetActiveScene(), nullptr);
    EXPECT_TRUE(movie->IsUpdatePending()) << "a new movie waits for its first update";
}

TEST_F(MovieTest, LibraryOnlyLoadMakesNoScenes)
{
    ASSERT_TRUE(movie->Load(Write(u"lib.tavra", MovieNode(u"GLESPlatform", {u"a"})).c_str(), u"en-US", true));
    EXPECT_NE(movie->GetPlatform(), nullptr);
    EXPECT_TRUE(movie->GetScenes()->IsEmpty());
    EXPECT_EQ(movie->GetActiveScene(), nullptr);
    // Nothing to update or draw, but the loop still runs and stops.
    movie->UpdateReset();
    EXPECT_FALSE(Pass());
    EXPECT_EQ(stage.begins, 0);
}

TEST_F(MovieTest, ReaderIsChosenByTheTextInThePath)
{
    const MovieDocumentNode document = MovieNode(u"GLESPlatform", {u"s"});
    struct Case {
        std::u16string file;
        bool loads;
    };
    const Case cases[] = {
        {u"plain.tavra", true},
        {u"inside.tavra.bak", true},    // anywhere in the path, not only at the end
        {u"both.tvx.tavra", true},      // binary wins
        {u"other.bin", false},          // neither
        {u"xml.tvx", false},            // the XML reader, which refuses binary bytes
    };
    for (const Case &c : cases) {
        boost::intrusive_ptr<tavra::Movie> m(new tavra::Movie);
        const std::u16string path = Write(c.file, document);
        EXPECT_EQ(m->Load(path.c_str(), u"en-US"), c.loads) << std::string(c.file.begin(), c.file.end());
        EXPECT_EQ(m->GetPath(), Bstrlib::BString(path)) << "the path is kept even when the load fails";
    }
    EXPECT_FALSE(movie->Load(u".tavra", u"en-US")) << "the text must stand after the path's start";
}

TEST_F(MovieTest, LoadFailures)
{
    const std::u16string good = Write(u"good.tavra", MovieNode(u"GLESPlatform", {u"s"}));
    EXPECT_FALSE(movie->Load(nullptr, u"en-US"));
    EXPECT_FALSE(movie->Load(good.c_str(), nullptr));
    EXPECT_FALSE(movie->Load(folder.EnginePath(u"missing.tavra").c_str(), u"en-US"));
    EXPECT_FALSE(movie->Load(Write(u"nomovie.tavra", MovieDocumentNode(u"Other")).c_str(), u"en-US"));

    for (const char16_t *platform : {u"glesplatform", u"GLESPlatform ", u""}) {
        boost::intrusive_ptr<tavra::Movie> m(new tavra::Movie);
        EXPECT_FALSE(m->Load(Write(u"p.tavra", MovieNode(platform, {u"s"})).c_str(), u"en-US"));
        EXPECT_EQ(m->GetPlatform(), nullptr);
        EXPECT_TRUE(m->GetScenes()->IsEmpty());
    }
}

TEST_F(MovieTest, LoopUpdatesOncePerIntervalAndSleepsOnceUntilDue)
{
    LoadStopped();

    // No time has passed: not due, so the pass sleeps, in one sleep, until the
    // update is due (1/30 s, whole milliseconds up) and asks to be called again.
    EXPECT_EQ(Slept([&] { EXPECT_TRUE(Pass()); }), 34'000'000);
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(stage.begins, 0);

    // That sleep was enough: the next pass updates at once.
    EXPECT_EQ(Slept([&] { EXPECT_FALSE(Pass()) << "a stopped scene asks for no further frame"; }), 0);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(stage.begins, 1);
    EXPECT_EQ(stage.ends, 1);

    // The time left of the interval, no more: the sleep overshot by under 1 ms.
    const int64_t rest = Slept([&] { EXPECT_TRUE(Pass()); });
    EXPECT_GT(rest, 32'000'000);
    EXPECT_LT(rest, 34'000'000);
    EXPECT_EQ(updates, 1) << "one update per interval";
    EXPECT_EQ(stage.begins, 1) << "no render without an update";
    EXPECT_EQ(Slept([&] { Pass(); }), 0);
    EXPECT_EQ(updates, 2);

    // Three intervals at once: the surplus stays, one update per pass, no sleeping.
    platform::clock::AdvanceFake(3 * kStepNs);
    for (int i = 3; i <= 5; ++i) {
        EXPECT_EQ(Slept([&] { Pass(); }), 0);
        EXPECT_EQ(updates, i);
        EXPECT_EQ(stage.begins, i);
    }
    EXPECT_GT(Slept([&] { EXPECT_TRUE(Pass()); }), 0);
    EXPECT_EQ(updates, 5);
}

TEST_F(MovieTest, AHostsIdleWaitReplacesTheSleepAndMayEndEarly)
{
    LoadStopped();
    std::vector<uint32_t> waits;
    // A host whose wait ends at once, as when input arrives.
    movie->SetIdleWait([&](uint32_t milliseconds) { waits.push_back(milliseconds); });
    EXPECT_EQ(Slept([&] { EXPECT_TRUE(Pass()); }), 0) << "the host waits, the movie does not sleep";
    EXPECT_EQ(Slept([&] { EXPECT_TRUE(Pass()); }), 0);
    ASSERT_EQ(waits.size(), 2u);
    EXPECT_EQ(waits[0], 34u) << "asked to wait until the update is due";
    EXPECT_EQ(updates, 0) << "a wait cut short updates nothing";

    // A host whose wait lasts until the update is due.
    movie->SetIdleWait([&](uint32_t milliseconds) {
        waits.push_back(milliseconds);
        platform::clock::AdvanceFake(int64_t(milliseconds) * 1'000'000);
    });
    EXPECT_TRUE(Pass());
    EXPECT_FALSE(Pass());
    EXPECT_EQ(updates, 1) << "the pass after a full wait is due";
    EXPECT_EQ(waits.size(), 3u);

    movie->SetIdleWait(nullptr);
    EXPECT_GT(Slept([&] { EXPECT_TRUE(Pass()); }), 0) << "without a host's wait the movie sleeps again";
    EXPECT_EQ(waits.size(), 3u);
}

TEST_F(MovieTest, UpdateResetUpdatesAtOnceAndTheNextFrameComesOneIntervalLater)
{
    LoadStopped();
    movie->UpdateReset();
    EXPECT_FALSE(Pass());
    EXPECT_EQ(updates, 1) << "forced although no time elapsed";
    EXPECT_EQ(stage.begins, 1);

    platform::clock::AdvanceFake(kStepNs);
    Pass();
    EXPECT_EQ(updates, 2) << "the forced frame does not borrow the next interval";
}

TEST_F(MovieTest, PlayingSceneKeepsTheLoopGoing)
{
    LoadStopped();
    movie->GetActiveScene()->Play();
    movie->UpdateReset();
    EXPECT_TRUE(Pass()) << "a playing clip asks for the next frame";
    EXPECT_EQ(updates, 1);
}

TEST_F(MovieTest, RenderRequestIsPostedOncePerPendingUpdate)
{
    LoadStopped();
    ASSERT_TRUE(movie->Initialize(HostWindow()));

    movie->RequestUpdate();
    EXPECT_TRUE(TakeRequests().empty()) << "a new movie has an update pending already";

    movie->UpdateReset();
    EXPECT_FALSE(Pass());
    movie->RequestUpdate();
    movie->RequestUpdate();
    const std::vector<window::Message> requests = TakeRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].hwnd, hwnd);
    EXPECT_EQ(requests[0].wParam, 0u);
    EXPECT_EQ(requests[0].lParam, reinterpret_cast<window::LPARAM>(movie.get()));
    EXPECT_TRUE(movie->IsUpdatePending());

    // The next update clears the pending flag, so a request posts again.
    movie->UpdateReset();
    EXPECT_FALSE(Pass());
    movie->RequestUpdate();
    EXPECT_EQ(TakeRequests().size(), 1u);
}

TEST_F(MovieTest, RequestDuringAnUpdateIsCarriedByThePassResult)
{
    LoadStopped();
    ASSERT_TRUE(movie->Initialize(HostWindow()));
    requestDuringUpdate = true;
    movie->UpdateReset();
    EXPECT_TRUE(Pass());
    EXPECT_EQ(updates, 1);
    EXPECT_TRUE(TakeRequests().empty());
}

TEST_F(MovieTest, UpdateRebuildsTheListenerLists)
{
    LoadStopped();
    tavra::Node stray;
    movie->AddMouseListener(&stray);
    movie->AddSwipeListener(&stray);
    movie->UpdateReset();
    Pass();
    EXPECT_TRUE(movie->GetMouseListeners().empty());
    EXPECT_TRUE(movie->GetSwipeListeners().empty());
}

TEST_F(MovieTest, DispatcherEntriesPostedDuringAPassWaitForTheNext)
{
    LoadStopped();
    ASSERT_TRUE(movie->Initialize(nullptr));
    CThreadDispatcher *dispatcher = movie->GetDispatcher();
    ASSERT_NE(dispatcher, nullptr);
    EXPECT_EQ(movie->GetDispatcher(), dispatcher) << "made once";

    std::vector<int> ran;
    const uint32_t id = dispatcher->NewDispatchId();
    dispatcher->Post(id, [&] {
        ran.push_back(1);
        dispatcher->Post(id, [&] { ran.push_back(3); });
    });
    dispatcher->Post(id, [&] { ran.push_back(2); });

    movie->UpdateReset();
    EXPECT_TRUE(Pass()) << "the entry posted meanwhile keeps the loop going";
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));

    movie->UpdateReset();
    EXPECT_FALSE(Pass());
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST_F(MovieTest, PassesThatOnlyRunTheMoviesOwnRequestsDrawNothingUnlessAFrameIsWanted)
{
    LoadStopped();
    ASSERT_TRUE(movie->Initialize(nullptr));
    CThreadDispatcher *dispatcher = movie->GetDispatcher();
    movie->UpdateReset();
    EXPECT_FALSE(Pass());
    ASSERT_EQ(updates, 1);

    // Work that puts itself back, as a clean-up waiting for a list to rest does.
    int rounds = 0;
    const uint32_t id = dispatcher->NewDispatchId();
    std::function<void()> again = [&] {
        if (++rounds < 5)
            dispatcher->Post(id, again);
    };
    dispatcher->Post(id, again);
    for (int pass = 0; pass < 5; ++pass) {
        platform::clock::AdvanceFake(kStepNs);
        EXPECT_EQ(Pass(), pass < 4) << "pass " << pass;
    }
    EXPECT_EQ(rounds, 5);
    EXPECT_EQ(updates, 1) << "nobody asked for a frame: the last one still stands";
    EXPECT_EQ(stage.begins, 1);

    // A frame asked for meanwhile is drawn.
    dispatcher->Post(id, [&] { movie->RequestUpdate(); });
    platform::clock::AdvanceFake(kStepNs);
    EXPECT_FALSE(Pass());
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(stage.begins, 2);

    // Passes with nothing of the movie's own to run update as the interval comes.
    platform::clock::AdvanceFake(kStepNs);
    Pass();
    EXPECT_EQ(updates, 3);

    // Work that ends before the interval is due: the pass waits out the interval
    // but owes no frame, so the loop ends without one.
    dispatcher->Post(id, [] {});
    EXPECT_FALSE(Pass());
    EXPECT_EQ(updates, 3);
    EXPECT_FALSE(movie->IsUpdatePending()) << "a later request must still post a render request";
    EXPECT_EQ(stage.begins, 3);
}

TEST_F(MovieTest, AFrameAskedForWhileTheMoviesOwnRequestsRunIsDrawnWhenDue)
{
    LoadStopped();
    ASSERT_TRUE(movie->Initialize(nullptr));
    CThreadDispatcher *dispatcher = movie->GetDispatcher();
    movie->UpdateReset();
    EXPECT_FALSE(Pass());
    ASSERT_EQ(updates, 1);

    // A host whose wait is cut short by input, so no time passes in it.
    movie->SetIdleWait([](uint32_t) {});

    // A request that is not yet due, then input asks for a frame (as a drag on a
    // list does between passes): the frame comes when the interval is complete.
    const uint32_t id = dispatcher->NewDispatchId();
    dispatcher->Post(id, [] {});
    EXPECT_FALSE(Pass()) << "nothing asked for a frame yet";
    dispatcher->Post(id, [] {});
    movie->RequestUpdate();
    EXPECT_TRUE(Pass());
    EXPECT_EQ(updates, 1) << "not due";
    platform::clock::AdvanceFake(kStepNs);
    EXPECT_FALSE(Pass());
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(stage.begins, 2);
}

TEST_F(MovieTest, HostDispatcherIsNeitherRunNorDeleted)
{
    CThreadDispatcher host;
    LoadStopped();
    ASSERT_TRUE(movie->Initialize(nullptr, &host));
    EXPECT_EQ(movie->GetDispatcher(), &host);
    int ran = 0;
    host.Post(host.NewDispatchId(), [&] { ++ran; });
    movie->UpdateReset();
    EXPECT_FALSE(Pass());
    EXPECT_EQ(ran, 0);

    movie.reset();
    host.ProcessAll();
    EXPECT_EQ(ran, 1) << "the host's dispatcher outlives the movie";
}

} // namespace
