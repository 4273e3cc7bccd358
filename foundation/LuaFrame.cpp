#include "foundation/LuaFrame.h"

#include <cstring>
#include <mutex>

namespace lodrin::swig {

namespace {

char g_marker;
constexpr size_t kBlock = 24;
constexpr double kNumber = -2.75;

} // namespace

// Called with (userdata, number, true, light userdata, "key", nil): every read this
// class offers must agree with the API's answer for the same position, and every
// write must leave what the API would.
int LuaFrame::CompareFrame(lua_State *L)
{
    const auto *s = reinterpret_cast<const State *>(L);
    const int count = lua_gettop(L);
    // Positions first, without reading through them.
    bool same = count == 6 && s->top - s->base == count;
    for (int i = 1; same && i <= count; ++i)
        same = At(L, i) == s->base + (i - 1) && At(L, i - count - 1) == At(L, i) && At(L, i)->type == lua_type(L, i);
    if (same) {
        size_t length = 0;
        void *block = Userdata(At(L, 1), length);
        same = block == lua_touserdata(L, 1) && length == lua_objlen(L, 1) && length == kBlock &&
               At(L, 2)->value.number == lua_tonumber(L, 2) && At(L, 2)->value.number == kNumber &&
               At(L, 3)->value.boolean == 1 && At(L, 4)->value.pointer == &g_marker &&
               At(L, 4)->value.pointer == lua_touserdata(L, 4) && Userdata(At(L, 4), length) == nullptr &&
               At(L, 7) == nullptr && At(L, 0) == nullptr && At(L, -7) == nullptr &&
               At(L, LUA_REGISTRYINDEX) == nullptr;
    }
    if (same) {
        // The writes: dropping values and putting one back.
        const Slot key = *At(L, 5);
        Truncate(L, 5);
        lua_pushnil(L);
        lua_replace(L, 5);
        Restore(L, 5, key);
        same = lua_gettop(L) == 5 && lua_type(L, 5) == LUA_TSTRING && std::strcmp(lua_tostring(L, 5), "key") == 0 &&
               Count(L) == 5;
    }
    lua_pushboolean(L, same);
    return 1;
}

LuaFrame::Verdict LuaFrame::Compare(lua_State *L)
{
    if (sizeof(void *) != 8 || sizeof(lua_Number) != sizeof(double))
        return Verdict::Different;
    if (!lua_checkstack(L, 8))
        return Verdict::Undecided;
    const int top = lua_gettop(L);
    lua_pushcfunction(L, &CompareFrame);
    std::memset(lua_newuserdata(L, kBlock), 0, kBlock);
    lua_pushnumber(L, kNumber);
    lua_pushboolean(L, 1);
    lua_pushlightuserdata(L, &g_marker);
    lua_pushliteral(L, "key");
    lua_pushnil(L);
    // A failed call (no memory left in this state) decides nothing.
    const Verdict verdict = lua_pcall(L, 6, 1, 0) != 0 ? Verdict::Undecided
                            : lua_toboolean(L, -1)    ? Verdict::Same
                                                      : Verdict::Different;
    lua_settop(L, top);
    return verdict;
}

void LuaFrame::Check(lua_State *L)
{
    static std::mutex mutex;
    static Verdict decided = Verdict::Undecided;
    const std::lock_guard<std::mutex> lock(mutex);
    if (decided != Verdict::Undecided)
        return;
    decided = Compare(L);
    s_usable.store(decided == Verdict::Same, std::memory_order_relaxed);
}

} // namespace lodrin::swig
