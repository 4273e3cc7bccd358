#include "tavra/include/LuaBind.h"

#include "platform/process/Exit.h"
#include "platform/script/Script.h"
#include "platform/text/Utf.h"
#include "tavra/include/Debug.h"
#include "tavra/include/FileStream.h"

#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

namespace tavra {

namespace {

constexpr const char kOutOfMemory[] = "not enough memory";
constexpr unsigned char kWideSignature[8] = {0x1b, 0, 'L', 0, 'u', 0, 'a', 0};

// Set by the message handler when it met a memory failure that it could not raise
// inside the runtime (an exception there would be swallowed by the runtime's own
// unwinding). Scripts run on the UI thread only, so one flag per thread suffices.
thread_local bool t_memoryFailurePending = false;

// The handler is running as the message handler of a protected call when the
// innermost active function is the handler itself.
bool IsMessageHandler(lua_State *L)
{
    lua_Debug ar;
    if (!lua_getstack(L, 0, &ar) || !lua_getinfo(L, "f", &ar))
        return false;
    const bool self = lua_tocfunction(L, -1) == &LuaError;
    lua_pop(L, 1);
    return self;
}

void TraceErrorBlock(lua_State *L, const char *message)
{
    Debug::Trace("\n**Lua Error****************************\n");
    Debug::Trace("Error in lua code: %s\n", message);
    lua_pop(L, 1);

    lua_Debug ar;
    if (lua_getstack(L, 1, &ar) && lua_getinfo(L, "Sln", &ar)) {
        Debug::Trace("line #%d ", ar.currentline);
        Debug::Trace("at %s %s %s\n", ar.what, ar.namewhat, ar.name);
        Debug::Trace("Lua stack dump:\n");
    }
    for (int level = 0; lua_getstack(L, level, &ar); ++level) {
        if (lua_getinfo(L, "Sl", &ar))
            Debug::Trace("\t %s (%s) at %d \n", ar.short_src, ar.what, ar.currentline);
    }
    Debug::Trace("***************************************\n");
}

} // namespace

void RaisePendingMemoryFailure()
{
    if (t_memoryFailurePending) {
        t_memoryFailurePending = false;
        throw std::bad_alloc();
    }
}

int LuaError(lua_State *L)
{
    if (!L)
        return 0;
    const char *message = lua_gettop(L) > 0 ? lua_tostring(L, -1) : nullptr;
    const bool outOfMemory = message && std::strcmp(message, kOutOfMemory) == 0;

    if (!IsMessageHandler(L)) {
        if (outOfMemory) {
            t_memoryFailurePending = false;
            lua_pop(L, 1);
            throw std::bad_alloc();
        }
        if (lua_gettop(L) == 0)
            lua_pushnil(L);
        TraceErrorBlock(L, message);
        return 1;
    }

    // Inside the runtime: nothing may be thrown from here. The memory failure
    // travels as the call's error value and is raised after the call returns.
    if (outOfMemory) {
        t_memoryFailurePending = true;
        return 1;
    }
    try {
        TraceErrorBlock(L, message);
    } catch (const std::bad_alloc &) {
        t_memoryFailurePending = true;
        lua_settop(L, 0);
        lua_pushstring(L, kOutOfMemory);
        return 1;
    } catch (const std::exception &) {
        // A trace handler failed; the error itself is still reported by the call.
        lua_settop(L, 0);
    }
    // The call's error value is deliberately not the message: it was traced here.
    lua_pushnil(L);
    return 1;
}

bool LuaLoadFile(lua_State *L, const char16_t *path)
{
    if (!L || !path)
        return false;
    FileStream file;
    if (!file.Open(path, 0)) {
        Debug::Trace(u"External Lua file \"%s\" not found\n", path);
        return false;
    }
    const int size = file.GetSize();
    if (size <= 0)
        return false;
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    if (file.ReadAt(bytes.data(), 0, size) != size)
        return false;
    file.Close();

    const bool source = bytes.size() >= 2 && bytes[0] == 0xff && bytes[1] == 0xfe;
    const bool chunk =
        !source && bytes.size() >= sizeof kWideSignature && std::memcmp(bytes.data(), kWideSignature, sizeof kWideSignature) == 0;
    if (!source && !chunk) {
        Debug::Trace(u"External Lua file \"%s\" is not a valid unicode file type\n", path);
        return false;
    }
    const std::string chunkName = platform::text::ToUtf8(path);
    if (platform::script::LoadBuffer(L, bytes.data(), bytes.size(), chunkName.c_str()) != 0) {
        Debug::Trace("Lua Compile Error: %s\n", lua_tostring(L, -1));
        lua_pop(L, 1);
        return false;
    }
    return true;
}

int LuaTrace(lua_State *L)
{
    const int top = lua_gettop(L);
    // One buffer for every trace: a page that traces each row it shows takes no block for it.
    thread_local std::u16string text;
    text.clear();
    if (top > 0 && platform::script::ToString16(L, top, text))
        Debug::RawTrace(text.c_str());
    return 0;
}

int LuaDebugBreak(lua_State *)
{
    Debug::AssertFailure(u"0 && L\"Breaking on demand!\"", u"" __FILE__, __LINE__);
    return 0;
}

int LuaQuit(lua_State *)
{
    // At once: no destructors, no atexit handlers, no buffered output flushed.
    // The system keeps the low 8 bits of the code (57).
    platform::process::ExitNow(1337);
}

void RegisterLuaBuiltins(lua_State *L)
{
    static const luaL_Reg builtins[] = {
        {"trace", &LuaTrace},
        {"debugbreak", &LuaDebugBreak},
        {"quit", &LuaQuit},
    };
    for (const luaL_Reg &builtin : builtins) {
        lua_pushstring(L, builtin.name);
        lua_pushcfunction(L, builtin.func);
        lua_rawset(L, LUA_GLOBALSINDEX);
    }
}

} // namespace tavra
