#pragma once
// What the collection and generator bindings share: the element types' script
// names, how a collection reference is handed to a script and a generator's
// collection accessors.
#include "foundation/BString.h"
#include "foundation/ICollection.h"
#include "foundation/LuaObjectRef.h"
#include "foundation/SwigBinding.h"

#include <boost/intrusive_ptr.hpp>

#include <stdexcept>
#include <string>

namespace tavra::swig {

template <class T>
struct ElementName;
template <>
struct ElementName<int> {
    static constexpr const char *script = "int";
};
template <>
struct ElementName<Bstrlib::BString> {
    static constexpr const char *script = "string";
};
template <>
struct ElementName<lodrin::LuaObjectRef> {
    static constexpr const char *script = "LuaObject";
};

// Drops one reference; kept out of line so that the compiler does not follow the
// base-class adjustment of a pointer it cannot see the allocation of.
void ReleaseReference(const RefCounted *object);

// The owned value of a counted reference: collecting it releases that reference.
template <class T>
void ReleaseCollection(void *collection)
{
    if (collection)
        ReleaseReference(static_cast<ICollection<T> *>(collection));
}

// Pushes the collection as an ICollection value that takes over the caller's
// reference (released when the value is collected); nil for none.
template <class T>
void PushCollectionReference(lua_State *L, ICollection<T> *adopted)
{
    if (!adopted) {
        lua_pushnil(L);
        return;
    }
    lodrin::swig::PushReleased(L, adopted, lodrin::swig::Type<ICollection<T>>::descriptor, &ReleaseCollection<T>,
                               adopted);
}

// A generator's collection: the script's value holds a reference of its own.
template <class Generator, class T>
int GetGeneratorCollection(lua_State *L)
{
    return lodrin::swig::Guard(L, [L]() -> int {
        auto *self = lodrin::swig::SelfArg<Generator>(L);
        ICollection<T> *collection = nullptr;
        {
            boost::intrusive_ptr<ICollection<T>> reference = self->GetCollection();
            collection = reference.detach();
        }
        PushCollectionReference<T>(L, collection);
        return 1;
    });
}

template <class Generator, class T>
int SetGeneratorCollection(lua_State *L)
{
    return lodrin::swig::Guard(L, [L]() -> int {
        auto *self = lodrin::swig::SelfArg<Generator>(L);
        self->SetCollection(lodrin::swig::ObjectArg<ICollection<T>>(L, 2));
        return 0;
    });
}

// A script error naming the wrapper, the index and the valid range.
[[noreturn]] inline void ThrowIndexOutOfRange(const char *wrapper, int index, int count)
{
    throw std::out_of_range(std::string(wrapper) + ": index " + std::to_string(index) + " is outside the collection of " +
                            std::to_string(count) + " elements");
}

} // namespace tavra::swig
