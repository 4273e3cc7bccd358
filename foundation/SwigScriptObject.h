#pragma once
// How a native object crosses into scripts: its script type descriptor (the
// class's s_pvSwigType), the object, and whether the script owns it.
#include <cstdint>

#include <lua.hpp>

namespace lodrin {

struct SwigScriptObject {
    void *type = nullptr;    // null: no object
    void *object = nullptr;
    uint8_t owned = 0;       // non-zero: the script deletes the object when collected

    // A typed userdata for the object; nil for a null type or object.
    void Push(lua_State *L) const;
    // globals[name] = the pushed object (raw set); the stack is left as it was.
    void SetGlobal(lua_State *L, const char16_t *name) const;
};

} // namespace lodrin
