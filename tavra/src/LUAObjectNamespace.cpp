/*
 * Mirrors registered names as Lua globals. With a state, each change reaches Lua at once; while
 * publishing is deferred, names wait in a list until Publish supplies the state.
 */
#include "tavra/include/LUAObjectNamespace.h"

#include "platform/script/Script.h"
#include "tavra/include/Asset.h"

#include <string_view>

namespace tavra {

bool LUAObjectNamespace::RegisterName(const char16_t *name, Asset *asset)
{
    const Bstrlib::BString *key = Insert(name, asset);
    if (!key)
        return false;
    if (m_state && asset) {
        asset->GetScriptObject().SetGlobal(m_state, name);
    } else if (m_deferred && asset) {
        // Bounds the growth caused by names that come and go: with 10 names registered, 36 waiting
        // entries trigger a clean-up.
        if (m_waiting.size() >= 2 * GetCount() + 16)
            CompactWaiting();
        m_waiting.emplace_back(*key, asset);
    }
    return true;
}

bool LUAObjectNamespace::UnregisterName(const char16_t *name, Asset *asset)
{
    // A waiting name stays in the list: Publish skips what no longer maps to its asset.
    if (!ObjectNamespace::UnregisterName(name, asset))
        return false;
    if (m_state) {
        lua_pushvalue(m_state, LUA_GLOBALSINDEX);
        platform::script::PushString(m_state, std::u16string_view(name));
        lua_pushnil(m_state);
        // A raw set removes the global without running metamethods on the globals table.
        lua_rawset(m_state, -3);
        lua_pop(m_state, 1);
    }
    return true;
}

void LUAObjectNamespace::CompactWaiting()
{
    std::vector<std::pair<Bstrlib::BString, Asset *>> kept;
    kept.reserve(GetCount());
    for (auto &entry : m_waiting) {
        Asset *current = nullptr;
        // The stored pointer is only compared, since its asset may have been unregistered.
        if (ObjectNamespace::FindName(entry.first, &current) && current == entry.second)
            kept.push_back(std::move(entry));
    }
    m_waiting = std::move(kept);
}

void LUAObjectNamespace::Publish(lua_State *state)
{
    if (!m_deferred)
        return;
    // Cleared first, so a second call does nothing and later names go straight to Lua. A null
    // state discards the waiting list.
    m_deferred = false;
    m_state = state;
    std::vector<std::pair<Bstrlib::BString, Asset *>> waiting;
    waiting.swap(m_waiting);
    if (!m_state)
        return;
    for (const auto &[name, asset] : waiting) {
        Asset *current = nullptr;
        if (ObjectNamespace::FindName(name, &current) && current == asset)
            asset->GetScriptObject().SetGlobal(m_state, name);
    }
}

} // namespace tavra
