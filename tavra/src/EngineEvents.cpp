/*
 * Turns event arguments into Lua values and instantiates the event templates that take them. A
 * fixed goes over as its raw value through PushFixed, and the vector, RectF and Color types go
 * over as script objects that refer to the event's argument. Size and Rect reach scripts as nil.
 */
#include "tavra/include/EngineEvents.h"

#include "foundation/SwigBinding.h"
#include "platform/script/Script.h"

namespace lodrin {

namespace {

// Typed when a module opened in this binary binds T; nil otherwise.
template <class T>
void PushReferenceTo(const LuaStateRecord &record, const T &value)
{
    // No copy is made here: the object is built on the argument's own address, with const cast
    // away, and that address is good only while the argument lives.
    SwigScriptObject{swig::Type<T>::descriptor, const_cast<T *>(&value), 0}.Push(record.state);
}

} // namespace

void EventArgument<fixed>::Push(const LuaStateRecord &record, fixed value)
{
    platform::script::PushFixed(record.state, value.Raw());
}

void EventArgument<tavra::Size>::Push(const LuaStateRecord &record, const tavra::Size &)
{
    // The value is ignored, but the nil still holds the argument's place on the Lua stack.
    lua_pushnil(record.state);
}

void EventArgument<tavra::Rect>::Push(const LuaStateRecord &record, const tavra::Rect &)
{
    lua_pushnil(record.state);
}

void EventArgument<tavra::Vector2>::Push(const LuaStateRecord &record, const tavra::Vector2 &value)
{
    PushReferenceTo(record, value);
}

void EventArgument<tavra::Vector3>::Push(const LuaStateRecord &record, const tavra::Vector3 &value)
{
    PushReferenceTo(record, value);
}

void EventArgument<tavra::RectF>::Push(const LuaStateRecord &record, const tavra::RectF &value)
{
    PushReferenceTo(record, value);
}

void EventArgument<tavra::Color>::Push(const LuaStateRecord &record, const tavra::Color &value)
{
    PushReferenceTo(record, value);
}

} // namespace lodrin

template class lodrin::event<void(const bool &)>;
template class lodrin::event<void(const int &)>;
template class lodrin::event<void(const lodrin::fixed &)>;
template class lodrin::event<void(const Bstrlib::BString &)>;
template class lodrin::event<void(const tavra::Size &)>;
template class lodrin::event<void(const tavra::Rect &)>;
template class lodrin::event<void(const tavra::Vector2 &)>;
template class lodrin::event<void(const tavra::Vector3 &)>;
template class lodrin::event<void(const tavra::RectF &)>;
template class lodrin::event<void(const tavra::Color &)>;
