#pragma once
// Wrappers shared by the property classes' binding tables: construction, the
// value accessors, one-component accessors and the animation calls; and the
// setter of an object's property attribute.
#include "foundation/LuaObjectRef.h"
#include "foundation/SwigBinding.h"
#include "platform/script/Script.h"

#include <new>
#include <type_traits>
#include <utility>

namespace tavra::swig {

using lodrin::swig::FixedString;

// The object at idx when it is a value of T; T unbound in this process means no.
template <class T>
T *PropertyObjectOf(lua_State *L, int idx)
{
    lodrin::swig::TypeInfo *type = lodrin::swig::Type<T>::descriptor;
    void *p = nullptr;
    if (!type || lua_type(L, idx) != LUA_TUSERDATA || !lodrin::swig::ConvertPointer(L, idx, &p, type))
        return nullptr;
    return static_cast<T *>(p);
}

// (), (value) or (other property). A number is no value object, so a
// FixedProperty given one takes the copy path and fails.
template <class P, FixedString Name>
int NewProperty(lua_State *L)
{
    return lodrin::swig::Guard(L, [L]() -> int {
        using namespace lodrin::swig;
        P *property = nullptr;
        switch (lua_gettop(L)) {
        case 0:
            property = new (std::nothrow) P();
            break;
        case 1:
            if (auto *value = PropertyObjectOf<typename P::Value>(L, 1)) {
                property = new (std::nothrow) P(*value);
            } else {
                P *other = ObjectArg<P>(L, 1);
                if (!other)
                    RaiseInvalidArgument(L, 1);
                property = new (std::nothrow) P(*other);
            }
            break;
        default:
            RaiseNoMatch(L, Name.value);
        }
        PushObject(L, property, Type<P>::descriptor, true);
        return 1;
    });
}

template <class P>
int GetValue(lua_State *L)
{
    return lodrin::swig::Guard(L, [L]() -> int {
        P *self = lodrin::swig::SelfArg<P>(L);
        lodrin::swig::PushResult<typename P::Value>(L, self->Get());
        return 1;
    });
}

// Stores and notifies even when unchanged; a null object takes no write.
template <class P>
int SetValue(lua_State *L)
{
    return lodrin::swig::Guard(L, [L]() -> int {
        P *self = lodrin::swig::ObjectArg<P>(L, 1);
        const auto &value = lodrin::swig::Arg<const typename P::Value &>(L, 2);
        if (self)
            self->Set(value);
        return 0;
    });
}

// One 16.16 component of the value, read unchanged.
template <class P, auto Field>
int GetComponent(lua_State *L)
{
    return lodrin::swig::Guard(L, [L]() -> int {
        P *self = lodrin::swig::SelfArg<P>(L);
        platform::script::PushFixed(L, (self->GetRef().*Field).Raw());
        return 1;
    });
}

// Stores one component and notifies with the whole value.
template <class P, auto Field>
int SetComponent(lua_State *L)
{
    return lodrin::swig::Guard(L, [L]() -> int {
        P *self = lodrin::swig::ObjectArg<P>(L, 1);
        const lodrin::fixed component = lodrin::fixed::FromRaw(platform::script::ToFixed(L, 2));
        if (self) {
            typename P::Value value = self->Get();
            value.*Field = component;
            self->Set(value);
        }
        return 0;
    });
}

// The arguments of one Interpolate form, by position; 0 means absent.
struct InterpolateForm {
    int from;
    int to;
    int callback;
    int argument;
};

template <class P>
int StartInterpolation(lua_State *L, const InterpolateForm &form)
{
    using namespace lodrin::swig;
    using Value = typename P::Value;
    P *self = SelfArg<P>(L);
    const Value from = form.from ? Value(Arg<const Value &>(L, form.from)) : self->Get();
    const Value to = Arg<const Value &>(L, form.to);
    const int32_t duration = platform::script::ToInteger(L, form.to + 1);
    const int32_t delay = platform::script::ToInteger(L, form.to + 2);
    const int32_t easing = platform::script::ToInteger(L, form.to + 3);
    lodrin::LuaObjectRef callback = form.callback ? lodrin::LuaObjectRef(L, form.callback) : lodrin::LuaObjectRef();
    lodrin::LuaObjectRef argument = form.argument ? lodrin::LuaObjectRef(L, form.argument) : lodrin::LuaObjectRef();
    self->Interpolate(from, to, duration, delay, easing, std::move(callback), std::move(argument));
    return 0;
}

inline bool IsFunctionOrNil(lua_State *L, int idx) { return lua_isfunction(L, idx) || lua_isnil(L, idx); }

// FixedProperty's values are numbers, so its forms of one length differ only in
// whether argument 6 is the easing or the completion.
template <class P, FixedString Name>
int InterpolateNumber(lua_State *L)
{
    return lodrin::swig::Guard(L, [L]() -> int {
        switch (lua_gettop(L)) {
        case 5:
            return StartInterpolation<P>(L, {0, 2, 0, 0});
        case 6:
            if (IsFunctionOrNil(L, 6))
                return StartInterpolation<P>(L, {0, 2, 6, 0});
            return StartInterpolation<P>(L, {2, 3, 0, 0});
        case 7:
            if (IsFunctionOrNil(L, 6) && !lua_iscfunction(L, 7))
                return StartInterpolation<P>(L, {0, 2, 6, 7});
            return StartInterpolation<P>(L, {2, 3, 7, 0});
        case 8:
            return StartInterpolation<P>(L, {2, 3, 7, 8});
        default:
            lodrin::swig::RaiseNoMatch(L, Name.value);
        }
    });
}

// Object-valued properties: a from form has a value at 3 (to) and a number at 6 (easing).
template <class P, FixedString Name>
int InterpolateObject(lua_State *L)
{
    return lodrin::swig::Guard(L, [L]() -> int {
        using Value = typename P::Value;
        auto fromForm = [L]() { return PropertyObjectOf<Value>(L, 3) && lua_isnumber(L, 6); };
        switch (lua_gettop(L)) {
        case 5:
            return StartInterpolation<P>(L, {0, 2, 0, 0});
        case 6:
            if (fromForm())
                return StartInterpolation<P>(L, {2, 3, 0, 0});
            return StartInterpolation<P>(L, {0, 2, 6, 0});
        case 7:
            if (fromForm() && IsFunctionOrNil(L, 7))
                return StartInterpolation<P>(L, {2, 3, 7, 0});
            return StartInterpolation<P>(L, {0, 2, 6, 7});
        case 8:
            return StartInterpolation<P>(L, {2, 3, 7, 8});
        default:
            lodrin::swig::RaiseNoMatch(L, Name.value);
        }
    });
}

// Ends a running animation where it stands: no completion call, no event.
template <class P>
int ClearInterpolate(lua_State *L)
{
    return lodrin::swig::Guard(L, [L]() -> int {
        lodrin::swig::SelfArg<P>(L)->ClearInterpolate();
        return 0;
    });
}

// A property attribute's setter, for the getter that hands out the property:
// copies the value of a property of the same class; a null owner takes no write.
template <auto Getter>
int AssignPropertyWrapper(lua_State *L)
{
    return lodrin::swig::Guard(L, [L]() -> int {
        using S = lodrin::swig::Signature<decltype(Getter)>;
        using Owner = typename S::Class;
        using P = std::remove_reference_t<typename S::Result>;
        Owner *self = lodrin::swig::ObjectArg<Owner>(L, 1);
        const P &value = lodrin::swig::Arg<const P &>(L, 2);
        if (self)
            (self->*Getter)() = value;
        return 0;
    });
}
template <auto Getter>
inline constexpr lua_CFunction AssignProperty = &AssignPropertyWrapper<Getter>;

} // namespace tavra::swig
