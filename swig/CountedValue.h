#pragma once
// Script values of reference-counted objects, for every script module: a value
// holds one reference of the object and releases it when the script collects it.
#include "foundation/RefCounted.h"
#include "foundation/SwigBinding.h"

#include <boost/intrusive_ptr.hpp>
#include <lua.hpp>

#include <new>

namespace Trelin::swig {

// Reference counts change out of line: inline, the compiler follows the base-class
// adjustment of a pointer into a delete whose allocation it cannot see, and warns
// falsely. Both accept null.
void AddReference(const RefCounted *object);
void ReleaseReference(const RefCounted *object);

// The reference a maker returns, taken over without ever running the pointer's
// destructor (for PushAdopted): g++ 12 follows that destructor's inline release through
// a collection's reference-count base and misreports it as freeing a non-heap pointer.
template <class T, class Make>
T *AdoptReference(Make &&make)
{
    union Holder {
        Holder() {}
        ~Holder() {}
        boost::intrusive_ptr<T> reference;
    } holder;
    new (&holder.reference) boost::intrusive_ptr<T>(make());
    return holder.reference.detach();
}

// The release of a value pushed as a T: the cast back is exact.
template <class T>
void ReleaseCounted(void *object)
{
    if (object)
        ReleaseReference(static_cast<T *>(object));
}

// Pushes a value that takes over the caller's reference (from intrusive_ptr::detach);
// nil for null. Without memory for the value the reference is dropped.
template <class T>
void PushAdopted(lua_State *L, T *adopted)
{
    if (!adopted) {
        lua_pushnil(L);
        return;
    }
    if (!lodrin::swig::PushReleased(L, adopted, lodrin::swig::Type<T>::descriptor, &ReleaseCounted<T>, adopted))
        ReleaseCounted<T>(adopted);
}

// Pushes a value with a reference of its own; nil for null. With an owner index the
// value also keeps the value at that index alive (a record of its collection).
template <class T>
void PushCounted(lua_State *L, T *object, int ownerIndex = 0)
{
    if (!object) {
        lua_pushnil(L);
        return;
    }
    using lodrin::swig::Type;
    lodrin::swig::Value *v = ownerIndex ? lodrin::swig::PushDependent(L, object, Type<T>::descriptor, ownerIndex)
                                        : lodrin::swig::PushObject(L, object, Type<T>::descriptor, false);
    if (!v)
        return;
    AddReference(object);
    v->owned = 1;
    v->release = &ReleaseCounted<T>;
    v->releaseData = object;
}

} // namespace Trelin::swig
