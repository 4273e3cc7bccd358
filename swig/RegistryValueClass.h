/*
 * Makes a script class out of a RegistryValue<T, U> when a RegistryValueClass object is
 * constructed. Script calls land in GetValue or SetValue, which find the C++ object with SelfArg
 * and convert only U: PushValue on the way out, ReadValue on the way in. T serves just to pick the
 * C++ class. The Value attribute runs the same two functions as the method forms, so a change to
 * either conversion shows in both.
 */
#pragma once
// The registry-value script classes ("registryvalue_unsignedint" and the rest):
// GetValue, SetValue, GetExists and the attributes Value, Exists and
// OnValueChanged, with each class's conversion of its value. Every module that
// hands out registry values registers the classes it uses under the same names.
#include "foundation/SwigBinding.h"
#include "services/machine_status/registryvalue/RegistryValue.h"
#include "swig/DependentEvent.h"
#include "swig/ServiceBindings.h"

#include <type_traits>

namespace Trelin::swig {

namespace registryvalue_binding {

using namespace lodrin::swig;
using Trelin::Services::RegistryValue;

template <class U>
void PushValue(lua_State *L, U value)
{
    // bool is tested first because std::is_integral_v<bool> is true: in the next branch a script
    // would get 1 or 0, and Lua counts the number 0 as true.
    if constexpr (std::is_same_v<U, bool>)
        lua_pushboolean(L, value);
    else if constexpr (std::is_integral_v<U> || std::is_enum_v<U>)
        PushInteger16(L, static_cast<std::int64_t>(value));
    else if constexpr (std::is_same_v<U, Bstrlib::BString>)
        ValueConvert<Bstrlib::BString>::Push(L, value);
    else
        PushResult(L, std::move(value));  // a copy the script owns
}

template <class U>
U ReadValue(lua_State *L, int idx)
{
    // Lua's truth rule applies: nil, false and a missing argument give false, and other values
    // give true, the number 0 included.
    if constexpr (std::is_same_v<U, bool>) {
        return lua_toboolean(L, idx) != 0;
    } else if constexpr (std::is_integral_v<U> || std::is_enum_v<U>) {
        // PushValue's cut to 16 bits has no counterpart here, so an unsigned value that holds
        // 40,000 reads in a script as -25,536.
        return static_cast<U>(platform::script::ToInteger(L, idx));
    } else if constexpr (std::is_same_v<U, Bstrlib::BString>) {
        return ValueConvert<Bstrlib::BString>::Get(L, idx);
    } else {
        const U *value = OptionalObjectArg<U>(L, idx);
        // The null case has to raise before the return below, which copies through the pointer.
        if (!value)
            RaiseInvalidArgument(L, idx);
        return *value;
    }
}

template <class T, class U>
int GetValue(lua_State *L)
{
    return Guard(L, [L]() -> int {
        PushValue<U>(L, SelfArg<RegistryValue<T, U>>(L)->GetValue());
        return 1;
    });
}

template <class T, class U>
int SetValue(lua_State *L)
{
    return Guard(L, [L]() -> int {
        auto *self = SelfArg<RegistryValue<T, U>>(L);
        self->SetValue(ReadValue<U>(L, 2));
        return 0;
    });
}

template <class T, class U>
struct RegistryValueClass {
    RegistryValueClass(lodrin::swig::Module &module, const char *name, const char *pretty)
        : binding(module, {
              .name = name,
              .pretty = pretty,
              .destructor = DeleteObject<RegistryValue<T, U>>,
              .methods = {
                  {"GetValue", &GetValue<T, U>},
                  {"SetValue", &SetValue<T, U>},
                  {"GetExists", Method<&RegistryValue<T, U>::GetExists>},
              },
              .attributes = {
                  {"Value", &GetValue<T, U>, &SetValue<T, U>},
                  {"Exists", Method<&RegistryValue<T, U>::GetExists>, nullptr},
                  {"OnValueChanged", DependentEvent<&RegistryValue<T, U>::OnValueChanged>, nullptr},
              },
          })
    {
    }
    ClassBinding<RegistryValue<T, U>> binding;
};

} // namespace registryvalue_binding

using registryvalue_binding::RegistryValueClass;

} // namespace Trelin::swig
