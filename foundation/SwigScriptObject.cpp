/*
 * Wraps a native object as a script value, left on the stack or stored as a global.
 */
#include "foundation/SwigScriptObject.h"

#include "foundation/SwigRuntime.h"
#include "platform/script/Script.h"

#include <string_view>

namespace lodrin {

void SwigScriptObject::Push(lua_State *L) const
{
    if (!type) {
        lua_pushnil(L);
        return;
    }
    // Push an owned object only once: each call makes a separate value that would destroy it.
    swig::PushObject(L, object, static_cast<swig::TypeInfo *>(type), owned != 0);
}

void SwigScriptObject::SetGlobal(lua_State *L, const char16_t *name) const
{
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    platform::script::PushString(L, name ? std::u16string_view(name) : std::u16string_view());
    Push(L);
    // A nil from Push removes the global.
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

} // namespace lodrin
