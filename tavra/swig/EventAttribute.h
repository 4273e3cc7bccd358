#pragma once
// Read-only event attributes over event members: the event's script face,
// pointing into the object and not owned by the script.
#include "foundation/ILuaEvent.h"
#include "foundation/SwigBinding.h"

namespace tavra::swig {

template <class C, auto Member>
int EventAttribute(lua_State *L)
{
    return lodrin::swig::Guard(L, [L]() -> int {
        C *self = lodrin::swig::SelfArg<C>(L);
        lodrin::detail::ILuaEvent &face = self->*Member;
        lodrin::swig::PushObject(L, &face, lodrin::swig::Type<lodrin::detail::ILuaEvent>::descriptor, false);
        return 1;
    });
}

} // namespace tavra::swig
