#pragma once
// The size extension event of sequential generators, and how its vectors reach a
// script handler: each as a Vector3F value of its own (the script may keep it).
#include "foundation/Event.h"
#include "foundation/EventArgument.h"
#include "foundation/OutParam.h"
#include "tavra/include/TavraExport.h"
#include "tavra/include/Vector3F.h"

#include <lua.hpp>

namespace tavra {

// Pushes a script-owned copy (nil before the engine's script module is open).
TAVRA_API void PushScriptVector3F(lua_State *L, const Vector3F &value);

// (viewport, itemSize, headerSize, realized index, size out, handled flag)
using SizeEvent = lodrin::event<void(const Vector3F &, const Vector3F &, const Vector3F &, int, out_param<Vector3F>,
                                     out_param<bool>)>;

} // namespace tavra

namespace lodrin {

template <>
struct EventArgument<tavra::Vector3F> {
    static void Push(const LuaStateRecord &record, const tavra::Vector3F &value)
    {
        tavra::PushScriptVector3F(record.state, value);
    }
};

} // namespace lodrin
