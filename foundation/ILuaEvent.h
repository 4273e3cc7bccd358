#pragma once
#include "foundation/LuaObjectRef.h"

namespace lodrin::detail {

// The script face of every event. A nil function is ignored by connect; a handler
// connected with a self value is removed only with that same self value.
class ILuaEvent {
public:
    virtual void connect(LuaObjectRef function, LuaObjectRef self) = 0;
    virtual void connect(LuaObjectRef function) = 0;
    virtual void disconnect(LuaObjectRef function, LuaObjectRef self) = 0;
    virtual void disconnect(LuaObjectRef function) = 0;

    // Script type descriptor of the script class "ILuaEvent".
    static void *s_pvSwigType;

protected:
    // Faces are never deleted through this interface: the event owns itself.
    ~ILuaEvent() = default;
};

} // namespace lodrin::detail
