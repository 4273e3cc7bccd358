#pragma once
// How script handlers hand native event arguments to scripts and read their
// answers. Each supported argument type has a specialisation of EventArgument;
// a type of a later module adds its own next to its class.
#include "foundation/BString.h"
#include "foundation/LuaObjectRef.h"
#include "foundation/LuaStateRecord.h"
#include "foundation/OutParam.h"
#include "foundation/SwigScriptObject.h"

#include <cstdint>
#include <string_view>
#include <type_traits>

namespace lodrin {

template <class T>
struct EventArgument;  // no conversion: a handler signature with T does not compile

// How many script values an argument becomes: one, unless its specialisation
// says otherwise with kPushed (zero for an argument that scripts do not see).
template <class T, class = void>
struct EventArgumentCount : std::integral_constant<int, 1> {};
template <class T>
struct EventArgumentCount<T, std::void_t<decltype(EventArgument<T>::kPushed)>>
    : std::integral_constant<int, EventArgument<T>::kPushed> {};

// Integers and enumerations: the number equal to the value (16.16 value << 16).
template <class T>
    requires((std::is_integral_v<T> && !std::is_same_v<T, bool>) || std::is_enum_v<T>)
struct EventArgument<T> {
    static void Push(const LuaStateRecord &record, T value)
    {
        if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(int32_t))
            lua_pushnumber(record.state, static_cast<lua_Number>(value));
        else
            platform::script::PushInteger(record.state, static_cast<int32_t>(value));
    }
};

template <>
struct EventArgument<bool> {
    static void Push(const LuaStateRecord &record, bool value) { lua_pushboolean(record.state, value); }
};

// A wide text; a null text gives nil.
template <>
struct EventArgument<const char16_t *> {
    static void Push(const LuaStateRecord &record, const char16_t *text)
    {
        if (text)
            platform::script::PushString(record.state, std::u16string_view(text));
        else
            lua_pushnil(record.state);
    }
};

template <>
struct EventArgument<char16_t *> : EventArgument<const char16_t *> {};

// An empty string gives an empty script string.
template <>
struct EventArgument<Bstrlib::BString> {
    static void Push(const LuaStateRecord &record, const Bstrlib::BString &text)
    {
        platform::script::PushString(record.state, text.view());
    }
};

// A script state means nothing to a script: an opaque light userdata.
template <>
struct EventArgument<lua_State *> {
    static void Push(const LuaStateRecord &record, lua_State *state) { lua_pushlightuserdata(record.state, state); }
};

// The referenced value (nil when it lives in another state).
template <>
struct EventArgument<LuaObjectRef> {
    static void Push(const LuaStateRecord &record, const LuaObjectRef &value) { value.Push(record); }
};

// Scriptable classes carry their script type descriptor in s_pvSwigType.
template <class T>
concept ScriptableClass = std::is_class_v<T> && requires { T::s_pvSwigType; };

// A pointer to a scriptable object: a typed value of its class, not owned.
template <class T>
    requires ScriptableClass<std::remove_cv_t<T>>
struct EventArgument<T *> {
    static void Push(const LuaStateRecord &record, T *object)
    {
        SwigScriptObject{std::remove_cv_t<T>::s_pvSwigType, const_cast<std::remove_cv_t<T> *>(object), false}.Push(record.state);
    }
};

// A record passed by value (and out-parameters): a typed value referring to the
// handler's argument, not owned, valid only during the call.
template <class T>
    requires ScriptableClass<T>
struct EventArgument<T> {
    static void Push(const LuaStateRecord &record, const T &value)
    {
        SwigScriptObject{T::s_pvSwigType, const_cast<T *>(&value), false}.Push(record.state);
    }
};

// The one result of a returning script handler, and what it answers when the call failed.
template <class R>
struct EventResult;

template <>
struct EventResult<bool> {
    static bool Failure() { return false; }
    static bool Read(lua_State *L, int index) { return lua_toboolean(L, index) != 0; }
};

// The script number shifted right by 16 (rounded toward minus infinity).
template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
struct EventResult<T> {
    static T Failure() { return T(); }
    static T Read(lua_State *L, int index) { return static_cast<T>(platform::script::ToInteger(L, index)); }
};

} // namespace lodrin
