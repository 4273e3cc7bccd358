/*
 * Keeps a label with references to a script function and its argument, and runs the function on
 * the state that the function's reference belongs to.
 */
#include "shell/Softkey.h"

#include "foundation/LuaStateRecord.h"
#include "foundation/ProtectedCall.h"

namespace Trelin {

void *Softkey::s_pvSwigType = nullptr;

Softkey::Softkey(const Bstrlib::BString &text, const lodrin::LuaObjectRef &callback)
    : m_text(text), m_callback(callback)
{
}

Softkey::Softkey(const Bstrlib::BString &text, const lodrin::LuaObjectRef &callback,
                 const lodrin::LuaObjectRef &context)
    : m_text(text), m_context(context), m_callback(callback)
{
}

bool Softkey::Invoke() const
{
    lua_State *L = m_callback.GetState();
    if (!L || m_callback.GetType() == LUA_TNIL || m_callback.GetType() == LUA_TNONE)
        return false;
    const lodrin::LuaStateRecord *record = lodrin::GetLuaStateRecord(L);
    if (!record)
        return false;
    const int top = lua_gettop(L);
    m_callback.PushValue();
    // The call below announces one argument, so a nil has to fill the place of a missing context.
    if (m_context)
        m_context.Push(*record);
    else
        lua_pushnil(L);
    lodrin::ProtectedCall(*record, 1, 0);
    // Restores the height saved before the push, whatever the call left behind.
    lua_settop(L, top);
    // Also reached when the script failed: the result only tells that a call was made.
    return true;
}

} // namespace Trelin
