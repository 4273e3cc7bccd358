// Script classes of the events: "ILuaEvent", the face through which scripts
// connect handlers to any event, and "out_param_bool", the handled flags and
// answers that event handlers set.
#include "foundation/ILuaEvent.h"
#include "foundation/OutParam.h"
#include "foundation/SwigBinding.h"
#include "tavra/swig/tavraluabindings.h"

namespace {

using namespace lodrin::swig;
using lodrin::LuaObjectRef;
using lodrin::detail::ILuaEvent;

using Face = void (ILuaEvent::*)(LuaObjectRef);
using FaceWithSelf = void (ILuaEvent::*)(LuaObjectRef, LuaObjectRef);

// The event, the function (any value; nil gives an empty reference), an optional self.
const ClassBinding<ILuaEvent> s_luaEvent(
    tavra::swig::EngineModule(),
    {
        .name = "ILuaEvent",
        .pretty = "lodrin::detail::ILuaEvent *",
        // A handler connected or let go of changes nothing a frame shows: no effect.
        .methods =
            {
                {"connect", Unseen<Overloads<"ILuaEvent_connect", Over<static_cast<Face>(&ILuaEvent::connect)>,
                                             Over<static_cast<FaceWithSelf>(&ILuaEvent::connect)>>>},
                {"disconnect", Unseen<Overloads<"ILuaEvent_disconnect", Over<static_cast<Face>(&ILuaEvent::disconnect)>,
                                                Over<static_cast<FaceWithSelf>(&ILuaEvent::disconnect)>>>},
            },
        .attributes = {},
        .bases = {},
        .scriptType = &ILuaEvent::s_pvSwigType,
    });

// Setting stores the truth value of any script value.
const ClassBinding<out_param<bool>> s_outParamBool(tavra::swig::EngineModule(), {
    .name = "out_param_bool",
    .pretty = "out_param< bool > *",
    .methods = {
        {"get", Method<&out_param<bool>::get>},
        {"set", Method<&out_param<bool>::set>},
    },
    .attributes = {
        {"value", Method<&out_param<bool>::get>, Method<&out_param<bool>::set>},
    },
    .bases = {},
    .scriptType = &out_param<bool>::s_pvSwigType,
});

} // namespace
