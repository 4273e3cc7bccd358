// Script class "timer": timers that scripts create and own. Intervals are 16.16
// seconds taken unchanged; collecting an owned timer stops it.
#include "foundation/TimerBinding.h"

#include "foundation/ILuaEvent.h"
#include "foundation/SwigBinding.h"
#include "foundation/Timer.h"

#include <memory>

namespace lodrin::swig {

namespace {

using lodrin::timer;

// Stores the interval; a running timer restarts so that it applies from now.
int SetIntervalRestarting(lua_State *L)
{
    return Guard(L, [L]() -> int {
        timer *self = SelfArg<timer>(L);
        self->SetInterval(Arg<fixed>(L, 2));
        if (self->IsRunning()) {
            self->Stop();
            self->Start();
        }
        return 0;
    });
}

// The context value; nil when there is none, it is gone, or it lives in another state.
int GetContext(lua_State *L)
{
    return ReadGuard(L, [L]() -> int {
        const timer *self = SelfArg<timer>(L);
        const LuaObjectRef context = self->GetContext();
        lua_State *home = context.GetState();
        if (home && lua_topointer(home, LUA_REGISTRYINDEX) == lua_topointer(L, LUA_REGISTRYINDEX))
            lua_rawgeti(L, LUA_REGISTRYINDEX, context.GetHolder()->reference);
        else
            lua_pushnil(L);
        return 1;
    });
}

struct Bindings {
    explicit Bindings(Module &module)
        : event(module, "lodrin::detail::ILuaEvent *"),
          timerClass(module, {
                                 .name = "timer",
                                 .pretty = "lodrin::timer *",
                                 // Nothing a frame shows changes with a timer: its calls are no effect.
                                 .constructor =
                                     Unseen<Overloads<"new_timer", New<timer, fixed>, New<timer, fixed, LuaObjectRef>>>,
                                 .destructor = DeleteObject<timer>,
                                 .methods =
                                     {
                                         {"Start", Unseen<Method<&timer::Start>>},
                                         {"Stop", Unseen<Method<&timer::Stop>>},
                                         {"GetInterval", Method<&timer::GetInterval>},
                                         {"SetInterval", Unseen<&SetIntervalRestarting>},
                                         {"GetContext", &GetContext},
                                         {"SetContext", Unseen<Method<&timer::SetContext>>},
                                     },
                                 .attributes =
                                     {
                                         {"interval", Method<&timer::GetInterval>, Unseen<Method<&timer::SetInterval>>},
                                         {"context", &GetContext, Unseen<Method<&timer::SetContext>>},
                                         {"OnElapsed", Method<&timer::GetOnElapsed>, nullptr},
                                     },
                                 .bases = {},
                                 .scriptType = &timer::s_pvSwigType,
                             })
    {
    }

    TypeDeclaration<lodrin::detail::ILuaEvent> event;
    ClassBinding<timer> timerClass;
};

} // namespace

void BindTimer(Module &module)
{
    static std::unique_ptr<Bindings> bound;
    if (!bound)
        bound = std::make_unique<Bindings>(module);
}

} // namespace lodrin::swig
