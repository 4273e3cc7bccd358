#include "tavra/include/LUAObjectNamespace.h"

#include "platform/script/Script.h"
#include "tavra/include/Asset.h"

#include <string_view>

namespace tavra {

bool LUAObjectNamespace::RegisterName(const char16_t *name, Asset *asset)
{
    if (!ObjectNamespace::RegisterName(name, asset))
        return false;
    if (m_state && asset)
        asset->GetScriptObject().SetGlobal(m_state, name);
    return true;
}

bool LUAObjectNamespace::UnregisterName(const char16_t *name, Asset *asset)
{
    if (!ObjectNamespace::UnregisterName(name, asset))
        return false;
    if (m_state) {
        lua_pushvalue(m_state, LUA_GLOBALSINDEX);
        platform::script::PushString(m_state, std::u16string_view(name));
        lua_pushnil(m_state);
        lua_rawset(m_state, -3);
        lua_pop(m_state, 1);
    }
    return true;
}

} // namespace tavra
