#pragma once

#include "foundation/LuaObjectRef.h"

#include <cstdint>

namespace tavra {

// A running interpolation of a property: from, to, counted in updates.
template <class T>
struct InterpolationState {
    T from{};
    T to{};
    int32_t duration = 0;
    int32_t delay = 0;     // counts down
    int32_t elapsed = 0;   // steps taken
    int32_t easing = 0;    // an Interpolate curve id
    lodrin::LuaObjectRef callback;  // a script function called at the end, or empty
    lodrin::LuaObjectRef argument;  // its one parameter, or empty
};

} // namespace tavra
