#pragma once
// A name space that also publishes each registered name as a global of its
// clip's script state, so scripts name their siblings as plain variables.
#include "tavra/include/ObjectNamespace.h"

#include <utility>
#include <vector>

#include <lua.hpp>

namespace tavra {

class TAVRA_API LUAObjectNamespace : public ObjectNamespace {
public:
    explicit LUAObjectNamespace(lua_State *state) noexcept : m_state(state) {}

    // Over the state of a clip that makes it on first need: the names registered
    // meanwhile wait, in their order, until Publish gives them the state.
    struct Deferred {};
    explicit LUAObjectNamespace(Deferred) noexcept : m_state(nullptr), m_deferred(true) {}

    bool RegisterName(const char16_t *name, Asset *asset) override;
    bool UnregisterName(const char16_t *name, Asset *asset) override;
    using ObjectNamespace::FindName;

    lua_State *GetState() const noexcept { return m_state; }
    bool IsDeferred() const noexcept { return m_deferred; }
    // The state is made: every name still registered becomes its global, in the
    // order the names came, as if each had been published when it came.
    void Publish(lua_State *state);

private:
    // Drops the waiting names that no longer map to their asset.
    void CompactWaiting();

    lua_State *m_state;
    bool m_deferred = false;
    std::vector<std::pair<Bstrlib::BString, Asset *>> m_waiting;
};

} // namespace tavra
