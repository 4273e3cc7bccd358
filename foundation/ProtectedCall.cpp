#include "foundation/ProtectedCall.h"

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
    const int status = lua_pcall(L, arguments, results, handlerIndex);
    if (handlerIndex)
        lua_remove(L, handlerIndex);

    if (record.update)
        record.update(record.movie);
    return status;
}

} // namespace lodrin
