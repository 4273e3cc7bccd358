// Script classes of the observable collections: "ICollectionint",
// "ICollectionstring", "ICollectionLuaObject" and the engine's own vectors
// "VectorNotifyint", "VectorNotifystring", "VectorNotifyLuaObject". Every handle
// holds one reference to its collection. Indexes are checked here: a bad one is
// a script error and leaves the collection and its events untouched.
#include "foundation/SwigBinding.h"
#include "tavra/include/VectorNotify.h"
#include "tavra/swig/CollectionBinding.h"
#include "tavra/swig/tavraluabindings.h"

#include <new>
#include <string>

namespace {

using namespace lodrin::swig;
using tavra::swig::ElementName;
using tavra::swig::ThrowIndexOutOfRange;

// Exposes reference-counted collections to Lua for int, string and LuaObjectRef elements. For each
// element type, CollectionClasses registers the element itself, a collection class that can only
// be read, and a vector class derived from it that adds the changes. NewVector counts a reference
// for the handle it pushes, and ReleaseVector gives that reference back when the handle is
// destroyed. Operations that could leave the valid range compare against GetCount first and throw
// inside Guard before the container is touched.
template <class T>
std::string VectorName()
{
    return std::string("VectorNotify") + ElementName<T>::script;
}

// Gives up the handle's reference and does not delete the vector, which lives on while anything
// else still holds one. Null has to be accepted because NewVector pushes a null object when its
// allocation fails.
template <class T>
void ReleaseVector(void *vector)
{
    if (vector)
        tavra::swig::ReleaseReference(static_cast<VectorNotify<T> *>(vector));
}

// The element, as a dependent value of the plain element type; nil outside the collection.
template <class T>
int GetItem(lua_State *L)
{
    return Guard(L, [L]() -> int {
        // The element is pushed as a value depending on stack slot 1, so that slot must hold a
        // userdata. This is tested before the receiver is converted, and any other type ends here
        // with its own message.
        if (lua_type(L, 1) != LUA_TUSERDATA) {
            lua_pushfstring(L, "SWIG_Lua_NewDepPointerObj: invalid object at index %d", 1);
            RaiseTop(L);
        }
        auto *self = SelfArg<ICollection<T>>(L);
        const int index = Arg<int>(L, 2);
        // The index is tested before the collection is asked. With three elements, 0 to 2 reach
        // GetItem, while -1 and 3 give a null pointer without a call.
        const T *item = index >= 0 && index < self->GetCount() ? self->GetItem(index) : nullptr;
        PushDependent(L, const_cast<T *>(item), Type<T>::descriptor, 1);
        return 1;
    });
}

// The new vector's first reference belongs to its handle.
template <class T>
int NewVector(lua_State *L)
{
    return Guard(L, [L]() -> int {
        // The nothrow form reports a failed allocation as null instead of an exception, which is
        // why the reference below is counted only for a real vector.
        auto *vector = new (std::nothrow) VectorNotify<T>();
        PushObject(L, vector, Type<VectorNotify<T>>::descriptor, true);
        if (vector)
            intrusive_ptr_add_ref(vector);
        return 1;
    });
}

template <class T>
int PushBack(lua_State *L)
{
    return Guard(L, [L]() -> int {
        SelfArg<VectorNotify<T>>(L)->push_back(Arg<const T &>(L, 2));
        return 0;
    });
}

// Removes the last element. An empty vector is refused first, so pop_back is called only when
// there is something to remove.
template <class T>
int PopBack(lua_State *L)
{
    return Guard(L, [L]() -> int {
        auto *self = SelfArg<VectorNotify<T>>(L);
        if (self->GetCount() == 0)
            throw std::out_of_range(VectorName<T>() + "_pop_back: the vector is empty");
        self->pop_back();
        return 0;
    });
}

template <class T>
int Insert(lua_State *L)
{
    return Guard(L, [L]() -> int {
        auto *self = SelfArg<VectorNotify<T>>(L);
        const int index = Arg<int>(L, 2);
        // An index equal to the count is allowed and means inserting at the end. With three
        // elements, 0 to 3 pass and 4 is refused.
        if (index < 0 || index > self->GetCount())
            ThrowIndexOutOfRange((VectorName<T>() + "_insert").c_str(), index, self->GetCount());
        // The element is converted only once the index has passed, so a call with both arguments
        // wrong reports the index.
        self->insert(index, Arg<const T &>(L, 3));
        return 0;
    });
}

template <class T>
int Remove(lua_State *L)
{
    return Guard(L, [L]() -> int {
        auto *self = SelfArg<VectorNotify<T>>(L);
        const int index = Arg<int>(L, 2);
        // Unlike insertion, the count itself is refused here, because an existing element must be
        // named. With three elements the last valid index is 2.
        if (index < 0 || index >= self->GetCount())
            ThrowIndexOutOfRange((VectorName<T>() + "_remove").c_str(), index, self->GetCount());
        self->remove(index);
        return 0;
    });
}

// Groups the three registrations of one element type, so a further element type needs one more
// static object, provided the shared helpers also support it.
template <class T>
struct CollectionClasses {
    CollectionClasses(const char *collectionName, const char *vectorName, const char *elementPretty,
                      const char *collectionPretty, const char *vectorPretty)
        : element(tavra::swig::EngineModule(), elementPretty),
          collection(tavra::swig::EngineModule(), {
              .name = collectionName,
              .pretty = collectionPretty,
              .destructor = &tavra::swig::ReleaseCollection<T>,
              .methods = {
                  {"GetItem", &GetItem<T>},
              },
              .attributes = {},
              .bases = {Base<ICollection<T>, ICollectionNotify>("ICollectionNotify *")},
          }),
          vector(tavra::swig::EngineModule(), {
              .name = vectorName,
              .pretty = vectorPretty,
              .constructor = &NewVector<T>,
              .destructor = &ReleaseVector<T>,
              .methods = {
                  {"push_back", &PushBack<T>},
                  {"pop_back", &PopBack<T>},
                  {"insert", &Insert<T>},
                  {"remove", &Remove<T>},
              },
              .attributes = {},
              .bases = {Base<VectorNotify<T>, ICollection<T>>(collectionPretty)},
          })
    {
    }

    // Declaration order is construction order: the element type comes first, then the collection
    // that hands out elements, then the vector that names the collection as its base.
    TypeDeclaration<T> element;
    ClassBinding<ICollection<T>> collection;
    ClassBinding<VectorNotify<T>> vector;
};

const CollectionClasses<int> s_int("ICollectionint", "VectorNotifyint", "int *", "ICollection<int > *", "VectorNotify<int > *");
const CollectionClasses<Bstrlib::BString> s_string("ICollectionstring", "VectorNotifystring", "string *", "ICollection<string > *", "VectorNotify<string > *");
const CollectionClasses<lodrin::LuaObjectRef> s_luaObject("ICollectionLuaObject", "VectorNotifyLuaObject", "LuaObjectRef *", "ICollection<LuaObjectRef > *",
                                                          "VectorNotify<LuaObjectRef > *");

} // namespace

namespace tavra::swig {

// Stands outside the unnamed namespace so that it has external linkage and other bindings can call
// it. It takes the counted base class, so a vector of any element type converts to it. The caller
// gives up one reference and must not use the object afterwards unless it holds another.
void ReleaseReference(const RefCounted *object)
{
    intrusive_ptr_release(object);
}

} // namespace tavra::swig
