// The error handler, the file loader and the built-in script functions.
#include "foundation/LuaStateRecord.h"
#include "foundation/ProtectedCall.h"
#include "platform/script/Script.h"
#include "tavra/include/Debug.h"
#include "tavra/include/LuaBind.h"
#include "tavra/include/ScriptHost.h"
#include "tests/support/MovieDocumentFolder.h"
#include "tests/support/MovieDocumentWriter.h"
#include "tests/support/ScriptChunk.h"
#include "tests/support/TraceCollector.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

using tavra::Debug;
using testsupport::Blob;

namespace {

using testsupport::CollectTrace;
using testsupport::g_traces;



// Counts exact matches among the traces collected since the last clear. A trace that merely
// contains the text does not count.
int CountOf(const std::u16string &text)
{
    int count = 0;
    for (const auto &trace : g_traces)
        count += trace == text;
    return count;
}

// Header and footer are compared character by character, so a change to the handler's output has
// to be repeated here.
const std::u16string kHeader = u"\n**Lua Error****************************\n";
const std::u16string kFooter = u"***************************************\n";

Blob Utf16File(const std::u16string &text, bool byteOrderMark)
{
    Blob bytes;
    if (byteOrderMark)
        bytes = {0xff, 0xfe};
    for (char16_t unit : text) {
        bytes.push_back(static_cast<uint8_t>(unit & 0xff));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    return bytes;
}

class LuaBindTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The collected traces are global and would otherwise carry over from the test before.
        g_traces.clear();
        // Connected before the state is made, so traces from its creation are collected as well.
        // Tests that compare the whole list therefore also require that creation to be silent.
        Debug::OnTrace.Connect(&CollectTrace);
        L = tavra::ScriptHost::CreateState(nullptr, {});
        ASSERT_NE(L, nullptr);
    }
    void TearDown() override
    {
        tavra::ScriptHost::CloseState(L);
        // The signal is static and outlives the fixture, so the collector has to be taken off or
        // the next SetUp would connect it a second time.
        Debug::OnTrace.Disconnect(&CollectTrace);
    }

    std::string Global(const char *name)
    {
        lua_getglobal(L, name);
        // The pointer belongs to the value on the Lua stack, so it is copied into a string before
        // the pop. Numbers are converted, so a global set to 1 reads as "1", while nil gives a
        // null pointer and "<nil>".
        const char *value = lua_tostring(L, -1);
        std::string out = value ? value : "<nil>";
        lua_pop(L, 1);
        return out;
    }

    lua_State *L = nullptr;
};

// outer() calls inner(), which fails on line 2 of the chunk "demo".
TEST_F(LuaBindTest, ScriptErrorInAProtectedCallIsOneBlockWithTheStackDumpFromLevelZero)
{
    const char source[] = "function inner() local t = nil\n return t.x end\n"
                          "function outer() inner()\n end";
    // The size leaves out the terminating zero. The "=" tells Lua to use the rest as the chunk
    // name unchanged, which is why the traces say "demo" and not a quoted piece of source.
    ASSERT_EQ(luaL_loadbuffer(L, source, sizeof source - 1, "=demo"), 0);
    // Running the chunk only defines the two functions; nothing fails yet.
    lua_call(L, 0, 0);
    const int top = lua_gettop(L);

    lua_getglobal(L, "outer");
    EXPECT_NE(lodrin::ProtectedCall(*lodrin::GetLuaStateRecord(L), 0, 0), 0);
    // The handler traced the message; what it hands back is not the message.
    EXPECT_FALSE(lua_isstring(L, -1));
    lua_settop(L, top);

    const std::vector<std::u16string> expected = {
        kHeader,
        u"Error in lua code: demo:2: attempt to index local 't' (a nil value)\n",
        u"line #2 ",
        u"at Lua global inner\n",
        u"Lua stack dump:\n",
        u"\t [C] (C) at -1 \n",
        u"\t demo (Lua) at 2 \n",
        u"\t demo (Lua) at 3 \n",
        kFooter,
    };
    EXPECT_EQ(g_traces, expected);
}

TEST_F(LuaBindTest, CalledDirectlyItTracesAndPopsTheValueOnTop)
{
    // A value below the message shows that only the top one is popped: the stack goes from two
    // values to one, and the 7 remains.
    lua_pushinteger(L, 7);
    lua_pushstring(L, "plain failure");
    EXPECT_EQ(tavra::LuaError(L), 1);
    EXPECT_EQ(lua_gettop(L), 1);
    // No script is running: no level information, no dump.
    const std::vector<std::u16string> expected = {kHeader, u"Error in lua code: plain failure\n", kFooter};
    EXPECT_EQ(g_traces, expected);

    lua_settop(L, 0);
    // A table has no text form, so the trace says "(null)", yet the value is popped like any
    // other.
    lua_newtable(L);
    EXPECT_EQ(tavra::LuaError(L), 1);
    EXPECT_EQ(lua_gettop(L), 0);
    // The traces of the first call are still in the list, so this counts one line instead of
    // comparing everything.
    EXPECT_EQ(CountOf(u"Error in lua code: (null)\n"), 1);

    EXPECT_EQ(tavra::LuaError(nullptr), 0);
}

TEST_F(LuaBindTest, DirectCallWithTheMemoryMessageThrowsBadAlloc)
{
    lua_pushstring(L, "not enough memory");
    // The message is popped before the exception leaves, and the header is never traced, so a
    // memory failure produces no error block.
    EXPECT_THROW(tavra::LuaError(L), std::bad_alloc);
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_EQ(CountOf(kHeader), 0);
}

// The handler runs inside the runtime, which would swallow an exception thrown from
// it; the memory failure is raised once the protected call is over, and the state
// stays usable.
TEST_F(LuaBindTest, MemoryFailureInsideAProtectedCallIsRaisedAfterTheCallReturns)
{
    // Level 0 keeps Lua from putting the chunk name and line in front, so the error value is
    // exactly the memory message.
    ASSERT_EQ(luaL_dostring(L, "function fail() error('not enough memory', 0) end"), 0);
    lua_getglobal(L, "fail");
    EXPECT_THROW(lodrin::ProtectedCall(*lodrin::GetLuaStateRecord(L), 0, 0), std::bad_alloc);
    // The call itself completed: its error value is the memory message.
    ASSERT_EQ(lua_gettop(L), 1);
    EXPECT_STREQ(lua_tostring(L, -1), "not enough memory");
    // The error value stays on the stack when the exception is thrown, so the caller has to clear
    // it.
    lua_settop(L, 0);
    EXPECT_EQ(CountOf(kHeader), 0);

    // Nothing is left pending for the next call.
    ASSERT_EQ(luaL_dostring(L, "function ok() done = 'yes' end"), 0);
    lua_getglobal(L, "ok");
    EXPECT_EQ(lodrin::ProtectedCall(*lodrin::GetLuaStateRecord(L), 0, 0), 0);
    EXPECT_EQ(Global("done"), "yes");
}

TEST_F(LuaBindTest, HandlerInAPlainProtectedCallKeepsTheMemoryMessageForTheCaller)
{
    ASSERT_EQ(luaL_dostring(L, "function fail() error('not enough memory', 0) end"), 0);
    // The handler lies at stack index 1, which is what the last argument of lua_pcall names. It
    // must be pushed before the function it guards.
    lua_pushcfunction(L, &tavra::LuaError);
    lua_getglobal(L, "fail");
    EXPECT_NE(lua_pcall(L, 0, 0, 1), 0);
    // The plain call raises nothing itself, but its error value is still the memory message, so
    // passing that to the handler directly throws. Afterwards nothing is left pending.
    EXPECT_THROW(tavra::LuaError(L), std::bad_alloc);
    EXPECT_NO_THROW(tavra::RaisePendingMemoryFailure());
}

TEST_F(LuaBindTest, TraceTakesItsLastArgumentWhenItIsText)
{
    // Numbers count as text, while a table or nil in last place silences the call even if text
    // stands before it. The percent sign must come out unchanged, so the text cannot be used as a
    // format.
    struct Case {
        const char *script;
        std::vector<std::u16string> traced;
    } cases[] = {
        {"trace()", {}},
        {"trace('a', 'b')", {u"b"}},
        {"trace(2.5)", {u"2.5"}},
        {"trace({})", {}},
        {"trace('x', nil)", {}},
        {"trace('100%s done')", {u"100%s done"}},
    };
    for (const Case &c : cases) {
        g_traces.clear();
        ASSERT_EQ(luaL_dostring(L, c.script), 0) << c.script;
        EXPECT_EQ(g_traces, c.traced) << c.script;
    }
}

TEST_F(LuaBindTest, DebugbreakReportsAnAssertionAndContinues)
{
    ASSERT_EQ(luaL_dostring(L, "debugbreak() after = 1"), 0);
    ASSERT_EQ(g_traces.size(), 1u);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. The location after it depends on the build, so just a part of the file name is checked
    // next.
    EXPECT_EQ(g_traces[0].rfind(u"ASSERT FAIL! [DISABLE ASSERTS BEFORE SHIP] - 0 && L\"Breaking on demand!\" in ", 0), 0u);
    EXPECT_NE(g_traces[0].find(u"LuaBind"), std::u16string::npos);
    EXPECT_EQ(Global("after"), "1");
}

TEST_F(LuaBindTest, BuiltinsAreRawGlobals)
{
    // For a missing global type gives "nil" and does not fail, so the joined text shows which
    // function is absent.
    ASSERT_EQ(luaL_dostring(L, "return type(trace) .. type(debugbreak) .. type(quit)"), 0);
    EXPECT_STREQ(lua_tostring(L, -1), "functionfunctionfunction");
}

using LuaBindDeathTest = LuaBindTest;

// 1337 as the process's exit code, of which the system keeps the low 8 bits; exit
// handlers do not run (one here would change the code).
TEST_F(LuaBindDeathTest, QuitEndsTheProcessAtOnceWithItsExitCode)
{
    // The statement runs in a child process. Code 3 would mean that exit handlers ran and code 4
    // that quit returned. The expected code is 1337 - 5 * 256 = 57.
    EXPECT_EXIT(
        {
            std::atexit([] { std::_Exit(3); });
            luaL_dostring(L, "quit()");
            std::_Exit(4);
        },
        ::testing::ExitedWithCode(1337 & 0xff), "");
}

class LuaLoadFileTest : public LuaBindTest {
protected:
    std::u16string Write(const char *name, const Blob &bytes)
    {
        testsupport::MovieDocumentWriter::WriteFile(folder.HostPath(name), bytes);
        // The name is widened one char at a time, which is right for ASCII names only.
        return folder.EnginePath(std::u16string(name, name + std::char_traits<char>::length(name)));
    }

    testsupport::MovieDocumentFolder folder;
};

TEST_F(LuaLoadFileTest, SourceAndPrecompiledFilesLoadWithoutRunning)
{
    struct Case {
        const char *name;
        Blob bytes;
        const char *value; // what the chunk sets "x" to
    } cases[] = {
        {"source.lua", Utf16File(u"x = 'source \u00e9'", true), "source \xc3\xa9"},
        {"bom-only.lua", Utf16File(u"", true), "<nil>"},
        {"compiled.luac", testsupport::PrecompiledChunk("x = 'compiled'"), "compiled"},
    };
    for (const Case &c : cases) {
        // All cases share one state. Without this the second one, which sets nothing, would still
        // see the text from the first.
        lua_pushnil(L);
        lua_setglobal(L, "x");
        const std::u16string path = Write(c.name, c.bytes);
        ASSERT_TRUE(tavra::LuaLoadFile(L, path.c_str())) << c.name;
        ASSERT_EQ(lua_gettop(L), 1);
        EXPECT_TRUE(lua_isfunction(L, -1));
        // The chunk is on the stack but x is still nil, so loading has not run it. The call below
        // removes it, leaving the stack empty for the next case.
        EXPECT_EQ(Global("x"), "<nil>") << c.name;
        lua_call(L, 0, 0);
        EXPECT_EQ(Global("x"), c.value) << c.name;
    }
    EXPECT_TRUE(g_traces.empty());
}

TEST_F(LuaLoadFileTest, RefusedFilesAreTracedAndLeaveTheStackAlone)
{
    const std::u16string missing = folder.EnginePath(u"missing.lua");
    // An empty file is refused without a trace. The last file starts with Lua's escape byte but
    // holds just four bytes, and gets the same message as text without a mark.
    struct Case {
        std::u16string path;
        std::vector<std::u16string> traced;
    } cases[] = {
        {missing, {u"External Lua file \"" + missing + u"\" not found\n"}},
        {Write("empty.lua", {}), {}},
        {Write("nobom.lua", Utf16File(u"x = 1", false)), {}},
        {Write("utf8.lua", Blob{'x', ' ', '=', ' ', '1'}), {}},
        {Write("short.luac", Blob{0x1b, 0, 'L', 0}), {}},
    };
    // These messages contain the full path, which is known only once Write has returned it.
    cases[2].traced = {u"External Lua file \"" + cases[2].path + u"\" is not a valid unicode file type\n"};
    cases[3].traced = {u"External Lua file \"" + cases[3].path + u"\" is not a valid unicode file type\n"};
    cases[4].traced = {u"External Lua file \"" + cases[4].path + u"\" is not a valid unicode file type\n"};
    for (const Case &c : cases) {
        g_traces.clear();
        EXPECT_FALSE(tavra::LuaLoadFile(L, c.path.c_str()));
        EXPECT_EQ(lua_gettop(L), 0);
        EXPECT_EQ(g_traces, c.traced);
    }
}

TEST_F(LuaLoadFileTest, CompileErrorsNameTheFile)
{
    // The mark is present, so the file passes the type check and it is the compiler that refuses
    // it.
    const std::u16string path = Write("broken.lua", Utf16File(u"x = = 1", true));
    EXPECT_FALSE(tavra::LuaLoadFile(L, path.c_str()));
    EXPECT_EQ(lua_gettop(L), 0);
    ASSERT_EQ(g_traces.size(), 1u);
    EXPECT_EQ(g_traces[0].rfind(u"Lua Compile Error: ", 0), 0u);
    EXPECT_NE(g_traces[0].find(u"broken.lua"), std::u16string::npos);
    EXPECT_NE(g_traces[0].find(u"unexpected symbol"), std::u16string::npos);
}

} // namespace
