/*
 * Calls a script function with one argument, or nil for an empty reference, through a protected
 * call, and keeps the change counter that properties share.
 */
#include "tavra/include/PropertyBase.h"

#include "foundation/LuaObjectRef.h"
#include "foundation/LuaStateRecord.h"
#include "foundation/ProtectedCall.h"

namespace tavra {

std::atomic<uint32_t> PropertyBase::s_changes{0};

void PropertyBase::CallScriptCallback(const lodrin::LuaObjectRef &callback, const lodrin::LuaObjectRef &argument)
{
    lua_State *L = callback.GetState();
    if (!L)
        return;
    // Stands in when the state has no usable record; it lives only for this call.
    lodrin::LuaStateRecord bare{L};
    const lodrin::LuaStateRecord *record = lodrin::GetLuaStateRecord(L);
    if (!record || !record->state)
        record = &bare;
    lua_State *S = record->state;
    // Function, argument and the error handler.
    if (!lua_checkstack(S, 3))
        return;
    const int top = lua_gettop(S);
    callback.Push(*record);
    if (argument)
        argument.Push(*record);
    else
        lua_pushnil(S);
    lodrin::ProtectedCall(*record, 1, 0);
    // Restores the caller's stack height, whatever the call left behind.
    lua_settop(S, top);
}

} // namespace tavra
