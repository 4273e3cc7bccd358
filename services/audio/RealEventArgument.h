#pragma once
// Real numbers as event arguments of the music services (the played fraction): a
// single-precision value, which scripts read as 16.16.
#include <type_traits>

#include "foundation/EventArgument.h"

namespace lodrin {

template <class T>
    requires std::is_floating_point_v<T>
struct EventArgument<T> {
    static void Push(const LuaStateRecord &record, T value)
    {
        lua_pushnumber(record.state, static_cast<lua_Number>(static_cast<float>(value)));
    }
};

} // namespace lodrin
