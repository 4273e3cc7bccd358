#include "shell/IScriptGlobal.h"

#include "platform/script/Script.h"

#include <string_view>

namespace Trelin {

void IScriptGlobal::PushScriptValue(lua_State *state) { CreateScriptObject().Push(state); }

void IScriptGlobal::Publish(lua_State *state)
{
    const Bstrlib::BString name = GetGlobalName();
    lua_pushvalue(state, LUA_GLOBALSINDEX);
    platform::script::PushString(state, name.view());
    PushScriptValue(state);
    lua_rawset(state, -3);
    lua_pop(state, 1);
}

} // namespace Trelin
