#pragma once
// A name space that also publishes each registered name as a global of its
// clip's script state, so scripts name their siblings as plain variables.
#include "tavra/include/ObjectNamespace.h"

#include <lua.hpp>

namespace tavra {

class TAVRA_API LUAObjectNamespace : public ObjectNamespace {
public:
    explicit LUAObjectNamespace(lua_State *state) noexcept : m_state(state) {}

    bool RegisterName(const char16_t *name, Asset *asset) override;
    bool UnregisterName(const char16_t *name, Asset *asset) override;
    using ObjectNamespace::FindName;

    lua_State *GetState() const noexcept { return m_state; }

private:
    lua_State *m_state;
};

} // namespace tavra
