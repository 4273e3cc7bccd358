#include "foundation/ProtectedCall.h"

#include "foundation/QuietScriptCalls.h"
#include "platform/script/Script.h"

#include <new>

namespace lodrin {

int ProtectedCall(const LuaStateRecord &record, int arguments, int results)
{
    lua_State *L = record.state;
    if (!L)
        return 0;

    int handlerIndex = 0;
    if (record.errorHandler) {
        handlerIndex = lua_gettop(L) - arguments;
        lua_pushcfunction(L, record.errorHandler);
        lua_insert(L, handlerIndex);
    }
    bool calledNative = true;
    const int status = QuietScriptCalls::Active()
                           ? platform::script::PCallWatchingNative(L, arguments, results, handlerIndex, calledNative)
                           : platform::script::PCall(L, arguments, results, handlerIndex);
    if (handlerIndex)
        lua_remove(L, handlerIndex);

    if (record.update && (calledNative || status != 0))
        record.update(record.movie);
    // Lua reports running out of memory without calling the message handler; it
    // surfaces here, once the state is consistent again, as the allocation failure it is.
    if (status == LUA_ERRMEM)
        throw std::bad_alloc();
    return status;
}

} // namespace lodrin
