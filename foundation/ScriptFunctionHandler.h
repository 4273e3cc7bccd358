#pragma once
#include "foundation/EventArgument.h"
#include "foundation/ICallable.h"
#include "foundation/LuaObjectRef.h"
#include "foundation/ProtectedCall.h"

#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace lodrin::detail {

template <class Signature>
class ScriptFunctionHandler;

// A script function with an optional self value. A handler that holds no function
// (connected with a value that is not a function) does nothing.
template <class R, class... Args>
class ScriptFunctionHandler<R(Args...)> final : public ICallable<R(Args...)> {
public:
    using Base = ICallable<R(Args...)>;

    ScriptFunctionHandler() noexcept = default;
    ScriptFunctionHandler(LuaObjectRef function, LuaObjectRef self) noexcept
        : m_function(std::move(function)), m_self(std::move(self))
    {
    }

    R invoke(Args... args) override
    {
        lua_State *L = m_function.GetState();
        if (!L)
            return Failure();
        LuaStateRecord bare{L};
        const LuaStateRecord *record = GetLuaStateRecord(L);
        if (!record || !record->state)
            record = &bare;
        lua_State *S = record->state;

        constexpr int kResults = std::is_void_v<R> ? 0 : 1;
        const int arguments = (0 + ... + EventArgumentCount<std::remove_cvref_t<Args>>::value) + (m_self ? 1 : 0);
        // Function, arguments, the error handler, and room for the result.
        if (!lua_checkstack(S, arguments + 2 + kResults))
            return Failure();

        const int top = lua_gettop(S);
        m_function.Push(*record);
        if (m_self)
            m_self.Push(*record);
        (EventArgument<std::remove_cvref_t<Args>>::Push(*record, args), ...);

        if (ProtectedCall(*record, arguments, kResults) != 0) {
            lua_settop(S, top);
            return Failure();
        }
        if constexpr (std::is_void_v<R>) {
            lua_settop(S, top);
        } else {
            R result = EventResult<R>::Read(S, -1);
            lua_settop(S, top);
            return result;
        }
    }

    std::unique_ptr<Base> clone() const override { return std::make_unique<ScriptFunctionHandler>(m_function, m_self); }

    int kind() const override { return KindScriptFunction; }

    // Identity of the script values, never their contents.
    bool equals(const Base &other) const override
    {
        const Base &o = other.target();
        if (o.kind() != KindScriptFunction || typeid(o) != typeid(*this))
            return false;
        const auto &script = static_cast<const ScriptFunctionHandler &>(o);
        return script.m_function == m_function && script.m_self == m_self;
    }

    const LuaObjectRef &function() const noexcept { return m_function; }
    const LuaObjectRef &self() const noexcept { return m_self; }

    // Takes the other's script values, which leaves it holding none.
    void TakeValues(ScriptFunctionHandler &other) noexcept
    {
        m_function = std::move(other.m_function);
        m_self = std::move(other.m_self);
    }
    // Lets go of the script values: the handler does nothing from then on.
    void DropValues() noexcept
    {
        m_function.Reset();
        m_self.Reset();
    }

private:
    static R Failure()
    {
        if constexpr (!std::is_void_v<R>)
            return EventResult<R>::Failure();
    }

    LuaObjectRef m_function;
    LuaObjectRef m_self;
};

} // namespace lodrin::detail
