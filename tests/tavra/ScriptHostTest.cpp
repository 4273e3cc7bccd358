// The prepared script state of an independent clip: record, libraries, package
// path, built-ins, the engine's module and the movie's globals.
#include "foundation/LuaStateRecord.h"
#include "foundation/ProtectedCall.h"
#include "foundation/SwigBinding.h"
#include "platform/fs/CePath.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/script/Script.h"
#include "platform/window/Window.h"
#include "tavra/include/Debug.h"
#include "tavra/include/LuaBind.h"
#include "tavra/include/Movie.h"
#include "tavra/include/Vector3Property.h"
#include "tavra/include/Platform.h"
#include "tavra/include/Scene.h"
#include "tavra/include/ScriptHost.h"
#include "tests/support/MovieDocumentFolder.h"
#include "tests/support/ScriptChunk.h"
#include "tests/support/MovieDocumentWriter.h"
#include "tests/support/TraceCollector.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using tavra::ScriptHost;
using testsupport::Blob;

namespace {

using testsupport::CollectTrace;
using testsupport::g_traces;


// Counts the module openings it is asked for.
class CountingPlatform : public tavra::Platform {
public:
    bool RegisterScriptModule(lua_State *state) override
    {
        ++opened;
        // The base class still does the real opening, so a test can check the count and the
        // functions the module brings in the same state.
        return Platform::RegisterScriptModule(state);
    }
    int opened = 0;
};

// A movie that has a path but no document, which is enough for code that takes the folder from the
// path or reaches the platform through the movie.
class HostedMovie : public tavra::Movie {
public:
    explicit HostedMovie(const char16_t *path)
    {
        // Both pointers name one object; the second keeps the derived type so that tests can read
        // its counter.
        m_platform = platform = new CountingPlatform;
        // The path is kept even though there is no such document.
        Load(path, u"en-US", true);
    }
    CountingPlatform *platform;
};

// The native object that tests publish to scripts as _root. Its fixed answer of 42 shows that a
// script call really reached this method.
struct Root {
    static inline void *s_pvSwigType = nullptr;
    int Id() const { return 42; }
};

lodrin::swig::Module &RootModule()
{
    // A function-local static is built on first use, so the module is ready when the initialiser
    // of s_root below asks for it.
    static lodrin::swig::Module module("scripthosttest");
    return module;
}

const lodrin::swig::ClassBinding<Root> s_root(RootModule(), {
    .name = "Root",
    .pretty = "Root *",
    .methods = {{"Id", lodrin::swig::Method<&Root::Id>}},
    .attributes = {},
    .bases = {},
    .scriptType = &Root::s_pvSwigType,
});

class ScriptHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        lua_State *bootstrap = platform::script::NewState();
        // Opens the module once in a throwaway state before a test reads Root::s_pvSwigType, whose
        // address the class binding gave to the module.
        RootModule().Open(bootstrap);
        platform::script::Close(bootstrap);
        g_traces.clear();
        tavra::Debug::OnTrace.Connect(&CollectTrace);
        // The program's folder is taken from this path: \Windows leads to the \Windows\Qxv\Scripts
        // entries expected in package.path.
        platform::fs::SetModulePath(u"\\Windows\\trelin.exe");
    }
    void TearDown() override
    {
        // Closing comes before the disconnect, so that anything traced while the state shuts down
        // still reaches the collector. L is null here after a test that closed its own states.
        ScriptHost::CloseState(L);
        tavra::Debug::OnTrace.Disconnect(&CollectTrace);
    }

    // Runs the expression as a chunk with "return " in front and gives the result as text. The
    // expression must yield exactly one value, since one is popped. The number 42 comes back as
    // "42"; a value that is neither string nor number comes back as its type, such as "<nil>"; a
    // failure comes back as "error: " and the message.
    std::string Eval(const char *expression)
    {
        const std::string chunk = std::string("return ") + expression;
        if (luaL_dostring(L, chunk.c_str()) != 0) {
            // Copied before the pop, because the pointer from lua_tostring is only good while the
            // value is on the stack.
            std::string error = lua_tostring(L, -1);
            lua_pop(L, 1);
            return "error: " + error;
        }
        const char *value = lua_tostring(L, -1);
        std::string out = value ? value : "<" + std::string(luaL_typename(L, -1)) + ">";
        lua_pop(L, 1);
        return out;
    }

    // Scripts reach this object by its address, so it must outlive the state; TearDown closes L
    // before the members are destroyed.
    Root root;
    lua_State *L = nullptr;
};

TEST_F(ScriptHostTest, ClipStateHasRecordModuleGlobalsAndPackagePath)
{
    HostedMovie movie(u"\\Windows\\Pages\\home.tavra");
    L = ScriptHost::CreateState(&movie, {Root::s_pvSwigType, &root, 0});
    ASSERT_NE(L, nullptr);
    // Preparing the state must leave the stack balanced, since whoever receives it counts from an
    // empty one.
    EXPECT_EQ(lua_gettop(L), 0);

    const lodrin::LuaStateRecord *record = lodrin::GetLuaStateRecord(L);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->state, L);
    EXPECT_EQ(record->errorHandler, &tavra::LuaError);
    EXPECT_EQ(record->update, &ScriptHost::AfterProtectedCall);
    EXPECT_EQ(record->movie, &movie);
    EXPECT_TRUE(platform::script::IsFastBlock(record));

    // One state means one opening of the engine's module, made through the movie's own platform.
    EXPECT_EQ(movie.platform->opened, 1);
    EXPECT_EQ(Eval("type(swig_type)"), "function");
    EXPECT_EQ(Eval("type(ElapsedTimer)"), "function");

    EXPECT_EQ(Eval("_root:Id()"), "42");
    EXPECT_EQ(Eval("swig_type(Mouse)"), "tavra::Mouse *");
    EXPECT_EQ(Eval("swig_type(Keyboard)"), "tavra::Keyboard *");
    EXPECT_EQ(Eval("swig_type(Selection)"), "tavra::Selection *");
    EXPECT_EQ(Eval("_tavra_environment"), "player");
    EXPECT_EQ(Eval("_config_os"), "windowsmobile");
    EXPECT_EQ(Eval("type(trace) .. type(debugbreak) .. type(quit)"), "functionfunctionfunction");
    EXPECT_EQ(Eval("type(string.format) .. type(math.floor) .. type(table.insert) .. type(require)"),
              "functionfunctionfunctionfunction");
    // These standard libraries are not opened, unlike string, math, table and package above, so
    // their names read as nil.
    EXPECT_EQ(Eval("tostring(io) .. tostring(os) .. tostring(debug)"), "nilnilnil");

    const std::string path = Eval("package.path");
    // The order is the search order: compiled modules in the three folders first, then sources in
    // the same three. \Windows\Pages comes from the movie's path and \Windows\Qxv from the
    // program's.
    const std::string prefix = "\\Windows\\Pages\\Scripts\\?.luac;\\Windows\\Pages\\?.luac;\\Windows\\Qxv\\Scripts\\?.luac;"
                               "\\Windows\\Pages\\Scripts\\?.lua;\\Windows\\Pages\\?.lua;\\Windows\\Qxv\\Scripts\\?.lua;";
    ASSERT_GT(path.size(), prefix.size());
    EXPECT_EQ(path.substr(0, prefix.size()), prefix);

    // The previous path follows, unchanged.
    lua_State *plain = platform::script::NewState();
    // A bare state still has the default path, which gives the rest of the string something to be
    // compared with.
    lua_getglobal(plain, "package");
    lua_getfield(plain, -1, "path");
    EXPECT_EQ(path.substr(prefix.size()), lua_tostring(plain, -1));
    platform::script::Close(plain);
    EXPECT_TRUE(g_traces.empty());
}

TEST_F(ScriptHostTest, StateWithoutMovieStillHasTheBuiltinsButNoMovieGlobals)
{
    L = ScriptHost::CreateState(nullptr, {});
    ASSERT_NE(L, nullptr);
    EXPECT_EQ(lodrin::GetLuaStateRecord(L)->movie, nullptr);
    // Lua reads a global that was never set as nil, so the missing movie shows up as absent names
    // and not as an error.
    EXPECT_EQ(Eval("tostring(_root) .. tostring(Mouse)"), "nilnil");
    EXPECT_EQ(Eval("_tavra_environment .. ' ' .. _config_os"), "player windowsmobile");
    EXPECT_EQ(Eval("type(trace)"), "function");
}

// A script call asks the movie for a frame only when something a frame shows may
// have changed: a binding that changes an object was called, or a property changed
// (in the call or before it, by the engine's own code) since the movie last asked.
// A call that only looks, or only connects a handler, asks for none.
TEST_F(ScriptHostTest, AScriptCallAsksForAFrameOnlyWhenSomethingChanged)
{
    // The static keeps registration to once per process, also when the test is repeated within it.
    static const bool registered =
        platform::window::RegisterClass(u"ScriptHostTestHost", &platform::window::DefWindowProc);
    ASSERT_TRUE(registered);
    const platform::window::HWND window = platform::window::CreateWindow(u"ScriptHostTestHost");
    ASSERT_NE(window, nullptr);
    HostedMovie movie(u"\\Windows\\Pages\\home.tavra");
    movie.Initialize(window);
    L = ScriptHost::CreateState(&movie, {Root::s_pvSwigType, &root, 0});
    ASSERT_NE(L, nullptr);
    // Left global on purpose, as every case below is a chunk of its own and could not see a local.
    ASSERT_EQ(luaL_dostring(L, "node = Node()"), 0) << lua_tostring(L, -1);
    // A property of the engine's own, which its code moves.
    tavra::Vector3Property moved;
    const lodrin::LuaStateRecord *record = lodrin::GetLuaStateRecord(L);
    ASSERT_NE(record, nullptr);
    // Grows with every move, so that the property always receives a value it did not have before.
    int moves = 0;

    // The last field is what IsUpdatePending must answer after the call. The chunk "local a = 1"
    // changes nothing itself but picks up the move made before it. The chunk that tests Position.x
    // never reaches its setter: an earlier case set x to 3, and 3 > 1000 is false. A call that
    // fails counts as a change, because it may have stopped halfway.
    struct Case {
        const char *code;
        bool changeBefore; // the engine's code moves a property before the call
        bool frame;
    } const cases[] = {
        {"local x, y = node:GetWorldCorner(); local p = node.Position; local s = p.x + x", false, false},
        {"local f = node:GetFocusable(); local n = node.FocusUpName", false, false},
        {"local f = function() end; node.onPress:connect(f); node.onPress:disconnect(f)", false, false},
        {"local a = 1", true, true},
        {"node.Position:Set(Vector3(3, 4, 0))", false, true},
        {"node:SetFocusable(not node:GetFocusable())", false, true},
        {"if node.Position.x > 1000 then node:SetFocusable(true) end", false, false},
        {"error('failed')", false, true},
    };
    for (const Case &c : cases) {
        // An update pass answers what was asked so far.
        movie.UpdateReset();
        movie.UpdateAndRender(nullptr, nullptr);
        // Each case must start with no request outstanding, or a leftover one would be taken for
        // its own.
        ASSERT_FALSE(movie.IsUpdatePending());
        if (c.changeBefore)
            moved = tavra::Vector3(lodrin::fixed::FromInt(++moves), lodrin::fixed(), lodrin::fixed());
        // Only loaded here, not run. The chunk has to go through ProtectedCall with the record,
        // which carries the error handler and the AfterProtectedCall hook; luaL_dostring would
        // bypass both.
        ASSERT_EQ(luaL_loadstring(L, c.code), 0) << c.code;
        const int status = lodrin::ProtectedCall(*record, 0, 0);
        // The two sides agree when a chunk without "error" in its text returns status 0 and the
        // one with it does not.
        EXPECT_EQ(status == 0, std::string(c.code).find("error") == std::string::npos) << c.code;
        // Removes whatever the call left, such as an error message, so that the next chunk starts
        // on an empty stack.
        lua_settop(L, 0);
        EXPECT_EQ(movie.IsUpdatePending(), c.frame) << c.code;
    }
    platform::window::DestroyWindow(window);
}

TEST_F(ScriptHostTest, PackagePathChangesOnlyWithBothFoldersAndAStringPath)
{
    // One row for each condition. "a.tavra" and "trelin.exe" have no folder, so nothing can be
    // derived from them; 5 is a path of the wrong type; and 'gone' replaces the whole package
    // table with a string. In those rows the path must stay as the setup left it.
    struct Case {
        const char16_t *movie;
        const char16_t *program;
        const char *setup;
        bool changed;
        // The text expected between " - " and " in " in the single trace, or null when nothing may
        // be traced. A path without a folder is passed over silently, while a damaged package
        // table is reported.
        const char16_t *assertion;
    } cases[] = {
        {u"\\Movies\\a.tavra", u"\\Windows\\trelin.exe", "package.path = 'old'", true, nullptr},
        {u"a.tavra", u"\\Windows\\trelin.exe", "package.path = 'old'", false, nullptr},
        {u"\\Movies\\a.tavra", u"trelin.exe", "package.path = 'old'", false, nullptr},
        {u"\\Movies\\a.tavra", u"\\Windows\\trelin.exe", "package.path = 5", false, u"false"},
        {u"\\Movies\\a.tavra", u"\\Windows\\trelin.exe", "package = 'gone'", false,
         u"!\"Forgot to call luaopen_package?\""},
    };
    for (const Case &c : cases) {
        // Each row needs a new state, because its setup overwrites package or the path in it.
        L = ScriptHost::CreateState(nullptr, {});
        ASSERT_EQ(luaL_dostring(L, c.setup), 0);
        // Falls back to package itself when it is no longer a table, so the row that replaced it
        // with a string can be compared as well.
        const std::string before = Eval("tostring(type(package) == 'table' and package.path or package)");
        // Leaves only what UpdatePackagePath traces, not what creating the state or running the
        // setup may have traced.
        g_traces.clear();
        ScriptHost::UpdatePackagePath(L, Bstrlib::BString(c.movie), Bstrlib::BString(c.program));
        EXPECT_EQ(lua_gettop(L), 0);
        const std::string after = Eval("tostring(type(package) == 'table' and package.path or package)");
        if (c.changed) {
            EXPECT_EQ(after, "\\Movies\\Scripts\\?.luac;\\Movies\\?.luac;\\Windows\\Qxv\\Scripts\\?.luac;"
                             "\\Movies\\Scripts\\?.lua;\\Movies\\?.lua;\\Windows\\Qxv\\Scripts\\?.lua;old");
        } else {
            EXPECT_EQ(after, before);
        }
        if (c.assertion) {
            ASSERT_EQ(g_traces.size(), 1u);
            EXPECT_NE(g_traces[0].find(std::u16string(u" - ") + c.assertion + u" in "), std::u16string::npos);
        } else {
            EXPECT_TRUE(g_traces.empty());
        }
        ScriptHost::CloseState(L);
        // The fixture's TearDown closes L as well, so a pointer left here would be closed twice.
        L = nullptr;
    }
}

// What the host sees when the engine hands it a new state.
struct BindingsSpy {
    // Looks at the globals while the handler is running, so the flag tells whether they were set
    // before the state was handed out and not merely some time later. After the three pushes the
    // environment name is at -3, _root at -2 and Selection at -1.
    void Connected(lua_State *state)
    {
        states.push_back(state);
        lua_getglobal(state, "_tavra_environment");
        lua_getglobal(state, "_root");
        lua_getglobal(state, "Selection");
        globalsInPlace = lua_isstring(state, -3) && lua_isuserdata(state, -2) && lua_isuserdata(state, -1);
        lua_pop(state, 3);
    }
    std::vector<lua_State *> states;
    bool globalsInPlace = false;
};

TEST_F(ScriptHostTest, IndependentClipHandsItsPreparedStateToTheHost)
{
    HostedMovie movie(u"\\Windows\\Pages\\home.tavra");
    BindingsSpy spy;
    movie.OnConnectExternalLuaBindings.Connect(&spy, &BindingsSpy::Connected);

    tavra::Scene scene;
    tavra::ObjectContext context;
    context.movie = &movie;
    // No state was put in the context, so the clip prepares one of its own and the movie's signal
    // passes it on.
    ASSERT_TRUE(scene.OnAttached(context));
    ASSERT_NE(scene.GetLuaState(), nullptr);
    ASSERT_EQ(spy.states.size(), 1u);
    EXPECT_EQ(spy.states[0], scene.GetLuaState());
    EXPECT_TRUE(spy.globalsInPlace);
    EXPECT_EQ(lodrin::GetLuaStateRecord(scene.GetLuaState())->movie, &movie);

    // A clip attached inside that state shares it and hands nothing new out.
    tavra::Scene inner;
    context.state = scene.GetLuaState();
    ASSERT_TRUE(inner.OnAttached(context));
    // A clip that shares a state reports none of its own, so null here does not mean that
    // attaching failed.
    EXPECT_EQ(inner.GetLuaState(), nullptr);
    EXPECT_EQ(spy.states.size(), 1u);
    // The inner clip leaves first, because the state it uses belongs to the outer one, which gives
    // it up when detached.
    inner.OnDetached();

    EXPECT_TRUE(scene.OnDetached());
    EXPECT_EQ(scene.GetLuaState(), nullptr);
    // The spy is declared after the movie and so destroyed before it; the signal must not be left
    // with a pointer to it.
    movie.OnConnectExternalLuaBindings.Disconnect(&spy, &BindingsSpy::Connected);
}

// Adds a temporary folder that stands in for the device's file system, so that require finds real
// files.
class ScriptModuleSearchTest : public ScriptHostTest {
protected:
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        platform::fs::SetDeviceRoot(device.HostPath());
    }
    void TearDown() override
    {
        // The state is closed while the device root still points to the test's folder.
        ScriptHostTest::TearDown();
        platform::fs::SetDeviceRoot("");
    }

    void Put(const std::string &relative, const Blob &bytes)
    {
        const std::filesystem::path file = device.HostPath(relative);
        // Makes the missing parent folders, so a test can name a file several levels deep.
        std::filesystem::create_directories(file.parent_path());
        testsupport::MovieDocumentWriter::WriteFile(file.string(), bytes);
    }
    static Blob Text(const std::string &source) { return Blob(source.begin(), source.end()); }

    testsupport::MovieDocumentFolder device;
};

// Folders on the device ignore case; the precompiled module wins over the source
// ones, and the movie's own folders over the program's.
TEST_F(ScriptModuleSearchTest, ModulesResolveThroughTheBackslashPathInTheDeviceRoot)
{
    // Every module returns a text that tells where it lies. The name helper exists in two folders,
    // so its answer shows which one was searched first.
    Put("windows/pages/scripts/greeting.lua", Text("return 'movie scripts source'"));
    Put("windows/pages/helper.lua", Text("return 'movie folder source'"));
    Put("windows/qxv/scripts/helper.lua", Text("return 'program source'"));
    Put("windows/qxv/scripts/util.lua", Text("return 'program util'"));

    HostedMovie movie(u"\\Windows\\Pages\\home.tavra");
    L = ScriptHost::CreateState(&movie, {});
    ASSERT_NE(L, nullptr);
    EXPECT_EQ(Eval("require('greeting')"), "movie scripts source");
    EXPECT_EQ(Eval("require('helper')"), "movie folder source");
    EXPECT_EQ(Eval("require('util')"), "program util");

    // A precompiled module in the program's folder comes before any source.
    const Blob compiled = testsupport::PrecompiledChunk("return 'program compiled'");
    // Neither of the movie's folders has a late.luac, so the search passes both and takes the
    // third compiled entry before it comes to the late.lua in the movie's folder.
    Put("windows/qxv/scripts/late.luac", compiled);
    Put("windows/pages/late.lua", Text("return 'movie folder source'"));
    EXPECT_EQ(Eval("require('late')"), "program compiled");

    // pcall gives false and the message, and select keeps the message alone as the single value
    // Eval needs. Lua lists the files it tried, and they must appear in their backslash form and
    // not as host paths.
    const std::string missing = Eval("select(2, pcall(require, 'absent'))");
    EXPECT_NE(missing.find("no file '\\Windows\\Pages\\Scripts\\absent.luac'"), std::string::npos) << missing;
}

// At rest the shell collects what its pages' scripts let go of: a whole collection
// of every state made on the calling thread, and only of those (a state is used by
// the thread that made it). A state closed since is left alone.
TEST(ScriptHostCollectTest, EveryStateOfTheCallingThreadIsCollected)
{
    lua_State *first = ScriptHost::CreateState(nullptr, {});
    lua_State *second = ScriptHost::CreateState(nullptr, {});
    lua_State *closed = ScriptHost::CreateState(nullptr, {});
    lua_State *elsewhere = nullptr;
    // The join makes sure that the state is complete before this thread reads the pointer, and
    // that its own thread no longer uses it.
    std::thread([&elsewhere] { elsewhere = ScriptHost::CreateState(nullptr, {}); }).join();
    ASSERT_TRUE(first && second && closed && elsewhere);
    // A closed state must drop out of what CollectGarbage visits, or the collection would run on
    // freed memory.
    ScriptHost::CloseState(closed);
    lua_State *const states[] = {first, second, elsewhere};
    int before[3] = {};
    for (int i = 0; i < 3; ++i) {
        // Garbage left for the collection to find, none collected meanwhile.
        lua_gc(states[i], LUA_GCSTOP, 0);
        // The 20000 small tables become unreachable when the block ends. They far outweigh the
        // rest of the state, so a full collection brings the count below half.
        ASSERT_EQ(luaL_dostring(states[i], "do local t = {} for i = 1, 20000 do t[i] = {i} end end"), 0);
        before[i] = lua_gc(states[i], LUA_GCCOUNT, 0);
    }
    ScriptHost::CollectGarbage();
    EXPECT_LT(lua_gc(first, LUA_GCCOUNT, 0), before[0] / 2);
    EXPECT_LT(lua_gc(second, LUA_GCCOUNT, 0), before[1] / 2);
    // Equality can be exact: the collector is stopped in this state and nothing has run in it
    // since the measurement.
    EXPECT_EQ(lua_gc(elsewhere, LUA_GCCOUNT, 0), before[2]);
    for (lua_State *state : states)
        ScriptHost::CloseState(state);
}

} // namespace
