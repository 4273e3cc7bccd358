#include "foundation/ProtectedCall.h"

#include "platform/script/Script.h"

#include <new>

namespace lodrin {

namespace {

// Registry key of the state's message handler. The handler is a closure in this
// runtime, so it is made once per state and kept, not made again for every call.
const char kHandlerKey = 0;

void PushHandler(lua_State *L, lua_CFunction handler)
{
    lua_pushlightuserdata(L, const_cast<char *>(&kHandlerKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_tocfunction(L, -1) == handler)
        return;
    lua_pop(L, 1);
    lua_checkstack(L, 3);
    lua_pushcfunction(L, handler);
    lua_pushlightuserdata(L, const_cast<char *>(&kHandlerKey));
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

} // namespace

int ProtectedCall(const LuaStateRecord &record, int arguments, int results)
{
    lua_State *L = record.state;
    if (!L)
        return 0;

    int handlerIndex = 0;
    if (record.errorHandler) {
        handlerIndex = lua_gettop(L) - arguments;
        PushHandler(L, record.errorHandler);
        lua_insert(L, handlerIndex);
    }
    bool effect = true;
    const int status = platform::script::PCallWatchingEffect(L, arguments, results, handlerIndex, effect);
    if (handlerIndex)
        lua_remove(L, handlerIndex);

    if (record.update)
        record.update(record.movie, effect || status != 0);
    // Lua reports running out of memory without calling the message handler; it
    // surfaces here, once the state is consistent again, as the allocation failure it is.
    if (status == LUA_ERRMEM)
        throw std::bad_alloc();
    return status;
}

} // namespace lodrin
