#include "platform/script/Script.h"

#include "platform/text/Utf.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

namespace platform::script {

namespace {

using Clock = std::chrono::steady_clock;

// Held by the allocator's user data, which every coroutine of a state shares.
struct StateData {
    void *awesome = nullptr;
    // The outermost native call into the state's scripts: how deep, since when,
    // and whether it has run out of time.
    int callDepth = 0;
    Clock::time_point callStart;
    bool callExpired = false;
    // Whether a native function called since the watched call began said it
    // changed something (NoteEffect).
    bool effect = false;
};

// Instructions between two looks at the clock: a look costs tens of nanoseconds,
// so this keeps the check far below a per cent while a runaway loop is still
// caught within a millisecond of the limit.
constexpr int kInstructionsPerCheck = 10000;

std::atomic<std::int64_t> g_callLimitMs{5000};

void *FastAlloc(void *, void *p, size_t, size_t bytes)
{
    if (bytes == 0) {
        fast_free(p);
        return nullptr;
    }
    return fast_realloc(p, bytes);
}

StateData *DataOf(lua_State *L)
{
    void *ud = nullptr;
    if (lua_getallocf(L, &ud) != &FastAlloc)
        return nullptr;
    return static_cast<StateData *>(ud);
}

// Key of the pointer for states made elsewhere (the registry is shared by coroutines too).
char g_awesomeKey;

// Rounded to the nearest 1/65536, in units of 1/65536. NaN reads as 0.
double Units(double number)
{
    const double units = std::nearbyint(number * 65536.0);
    return std::isnan(units) ? 0.0 : units;
}

int32_t Saturate(double value)
{
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

constexpr unsigned char kWideSignature[8] = {0x1b, 0, 'L', 0, 'u', 0, 'a', 0};

void CallClockHook(lua_State *L, lua_Debug *)
{
    StateData *data = DataOf(L);
    if (!data)
        return;
    if (data->callDepth == 0)
        return;
    if (!data->callExpired) {
        // A coroutine left checking every instruction by an earlier runaway call.
        if (lua_gethookcount(L) != kInstructionsPerCheck)
            lua_sethook(L, &CallClockHook, LUA_MASKCOUNT, kInstructionsPerCheck);
        if (Clock::now() - data->callStart < std::chrono::milliseconds(g_callLimitMs.load(std::memory_order_relaxed)))
            return;
        data->callExpired = true;
    }
    // From now on every instruction of this thread fails, until the call returns.
    lua_sethook(L, &CallClockHook, LUA_MASKCOUNT, 1);
    luaL_where(L, 0); // the running script and line
    lua_pushfstring(L, "the script ran for more than %d ms and was stopped",
                    int(g_callLimitMs.load(std::memory_order_relaxed)));
    lua_concat(L, 2);
    lua_error(L);
}

} // namespace

lua_Alloc Allocator() { return &FastAlloc; }

lua_State *NewState()
{
    auto *data = static_cast<StateData *>(fast_malloc(sizeof(StateData)));
    if (!data)
        return nullptr;
    new (data) StateData();
    lua_State *L = lua_newstate(&FastAlloc, data);
    if (!L) {
        fast_free(data);
        return nullptr;
    }
    static const luaL_Reg libs[] = {
        {"", luaopen_base},          {LUA_LOADLIBNAME, luaopen_package}, {LUA_STRLIBNAME, luaopen_string},
        {LUA_MATHLIBNAME, luaopen_math}, {LUA_TABLIBNAME, luaopen_table},
    };
    for (const luaL_Reg &lib : libs) {
        lua_pushcfunction(L, lib.func);
        lua_pushstring(L, lib.name);
        lua_call(L, 1, 0);
    }
    InstallModuleSearcher(L);
    ConfineToDevice(L);
    // Coroutines inherit the hook from the thread that makes them.
    lua_sethook(L, &CallClockHook, LUA_MASKCOUNT, kInstructionsPerCheck);
    return L;
}

int PCall(lua_State *L, int arguments, int results, int handler)
{
    StateData *data = DataOf(L);
    if (!data)
        return lua_pcall(L, arguments, results, handler);
    struct Outermost {
        lua_State *L;
        StateData *data;
        Outermost(lua_State *state, StateData *d) : L(state), data(d)
        {
            if (data->callDepth++ == 0) {
                data->callStart = Clock::now();
                data->callExpired = false;
            }
        }
        ~Outermost()
        {
            if (--data->callDepth == 0 && data->callExpired) {
                data->callExpired = false;
                lua_sethook(L, &CallClockHook, LUA_MASKCOUNT, kInstructionsPerCheck);
            }
        }
    } call(L, data);
    return lua_pcall(L, arguments, results, handler);
}

int PCallWatchingEffect(lua_State *L, int arguments, int results, int handler, bool &effect)
{
    StateData *data = DataOf(L);
    if (!data) {
        effect = true;
        return PCall(L, arguments, results, handler);
    }
    // A call inside a watched one (a native that calls back into the scripts): its
    // effect is the outer call's too.
    struct Watch {
        StateData *data;
        bool outer;
        bool &effect;
        ~Watch()
        {
            effect = data->effect;
            data->effect = outer || effect;
        }
    } watch{data, data->effect, effect};
    data->effect = false;
    return PCall(L, arguments, results, handler);
}

void NoteEffect(lua_State *L) noexcept
{
    if (StateData *data = DataOf(L))
        data->effect = true;
}

bool EffectNoted(lua_State *L) noexcept
{
    const StateData *data = DataOf(L);
    return !data || data->effect;
}

void ForgetEffect(lua_State *L) noexcept
{
    if (StateData *data = DataOf(L))
        data->effect = false;
}

void SetCallTimeLimit(std::chrono::milliseconds limit)
{
    g_callLimitMs.store(limit.count(), std::memory_order_relaxed);
}

std::chrono::milliseconds CallTimeLimit()
{
    return std::chrono::milliseconds(g_callLimitMs.load(std::memory_order_relaxed));
}

void Close(lua_State *L)
{
    if (!L)
        return;
    StateData *data = DataOf(L);
    lua_close(L);
    if (data) {
        data->~StateData();
        fast_free(data);
    }
}

int32_t FixedOfNumber(double number) { return Saturate(Units(number)); }

int32_t IntegerOfNumber(double number) { return Saturate(std::floor(Units(number) / 65536.0)); }

void PushString(lua_State *L, std::u16string_view text)
{
    // One buffer per thread: no allocation once it has grown.
    thread_local std::string buffer;
    buffer.clear();
    text::AppendUtf8(buffer, text);
    lua_pushlstring(L, buffer.data(), buffer.size());
}

bool ToString16(lua_State *L, int idx, std::u16string &out)
{
    const int type = lua_type(L, idx);
    if (type == LUA_TSTRING) {
        size_t len = 0;
        const char *s = lua_tolstring(L, idx, &len);
        out.clear();
        text::AppendUtf16(out, std::string_view(s, len));
        return true;
    }
    if (type == LUA_TNUMBER) {
        lua_pushvalue(L, idx);
        size_t len = 0;
        const char *s = lua_tolstring(L, -1, &len);
        out.clear();
        text::AppendUtf16(out, std::string_view(s, len));
        lua_pop(L, 1);
        return true;
    }
    return false;
}

int LoadBuffer(lua_State *L, const void *data, size_t bytes, const char *chunkName)
{
    auto *p = static_cast<const unsigned char *>(data);
    if (bytes >= sizeof kWideSignature && std::memcmp(p, kWideSignature, sizeof kWideSignature) == 0)
        return luaL_loadbuffer(L, reinterpret_cast<const char *>(p + sizeof kWideSignature),
                               bytes - sizeof kWideSignature, chunkName);
    if (bytes >= 2 && p[0] == 0xff && p[1] == 0xfe) {
        // UTF-16LE text; a trailing odd byte is not a whole unit and is dropped.
        const size_t units = (bytes - 2) / 2;
        std::u16string wide(units, u'\0');
        for (size_t i = 0; i < units; ++i)
            wide[i] = static_cast<char16_t>(p[2 + 2 * i] | (p[3 + 2 * i] << 8));
        const std::string source = text::ToUtf8(wide);
        return luaL_loadbuffer(L, source.data(), source.size(), chunkName);
    }
    if (bytes >= 3 && p[0] == 0xef && p[1] == 0xbb && p[2] == 0xbf) {
        p += 3;
        bytes -= 3;
    }
    return luaL_loadbuffer(L, reinterpret_cast<const char *>(p), bytes, chunkName);
}

} // namespace platform::script

using platform::script::g_awesomeKey;

extern "C" void lua_setawesomedata(lua_State *L, void *data)
{
    if (auto *state = platform::script::DataOf(L)) {
        state->awesome = data;
        return;
    }
    lua_pushlightuserdata(L, &g_awesomeKey);
    lua_pushlightuserdata(L, data);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

extern "C" void *lua_getawesomedata(lua_State *L)
{
    if (auto *state = platform::script::DataOf(L))
        return state->awesome;
    lua_pushlightuserdata(L, &g_awesomeKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    void *data = lua_touserdata(L, -1);
    lua_pop(L, 1);
    return data;
}
