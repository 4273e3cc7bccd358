#pragma once
// Read-only event attributes of service objects: the event's script face points
// into the object, so the handle keeps the object's script value alive.
#include "foundation/ILuaEvent.h"
#include "foundation/SwigBinding.h"

namespace Trelin::swig {

template <auto Member>
int DependentEventWrapper(lua_State *L)
{
    return lodrin::swig::Guard(L, [L]() -> int {
        using Owner = typename lodrin::swig::FieldOf<decltype(Member)>::Class;
        lodrin::detail::ILuaEvent *event = &(lodrin::swig::SelfArg<Owner>(L)->*Member);
        lodrin::swig::PushDependent(L, event, lodrin::swig::Type<lodrin::detail::ILuaEvent>::descriptor, 1);
        return 1;
    });
}

template <auto Member>
inline constexpr lua_CFunction DependentEvent = &DependentEventWrapper<Member>;

} // namespace Trelin::swig
