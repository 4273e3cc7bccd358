#pragma once
// Owned values of types without a class record (a held script function, an
// optional flag, a counted object whose class another module binds): the value
// has no members, but collecting it must still release what it holds, so it
// gets a metatable with nothing but a collector. Indexing it fails as for any
// userdata without members.
#include "foundation/SwigRuntime.h"
#include "swig/CountedValue.h"

#include <new>
#include <type_traits>
#include <utility>

namespace Trelin::swig {

// An owned value released through `release` (with `data`); nil for a null object.
void PushOpaque(lua_State *L, void *object, lodrin::swig::TypeInfo *type, void (*release)(void *), void *data);

template <class T>
void DeleteOpaque(void *object)
{
    delete static_cast<T *>(object);
}

// An owned heap copy of the value; nil when memory runs out.
template <class T>
void PushOpaqueCopy(lua_State *L, T &&value, lodrin::swig::TypeInfo *type)
{
    using D = std::remove_cvref_t<T>;
    D *copy = new (std::nothrow) D(std::forward<T>(value));
    PushOpaque(L, copy, type, &DeleteOpaque<D>, copy);
}

// An owned value holding a reference of its own of a counted object; nil for null.
template <class T>
void PushOpaqueCounted(lua_State *L, T *object)
{
    if (!object) {
        lua_pushnil(L);
        return;
    }
    const RefCounted *counted = object;
    AddReference(counted);
    PushOpaque(L, object, lodrin::swig::Type<T>::descriptor, &ReleaseCounted<RefCounted>, const_cast<RefCounted *>(counted));
}

} // namespace Trelin::swig
