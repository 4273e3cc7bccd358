#pragma once
// The list classes this module binds on its own records (dialog items, XML nodes):
// the collection interface "ICollection<record>" and the generators
// "ItemGeneratorBase<record>" and "LibraryGenerator<record>", built alike for each.
#include "foundation/ICollection.h"
#include "foundation/SwigBinding.h"
#include "swig/trelinluabindings.h"
#include "tavra/include/IItemGenerator.h"
#include "tavra/include/ILibraryGenerator.h"
#include "tavra/include/ItemGeneratorBase.h"
#include "tavra/include/LibraryGenerator.h"
#include "tavra/include/Movie.h"

#include <boost/intrusive_ptr.hpp>

namespace Trelin::swig {

// Reference counts changed out of line: inline, the compiler follows the base
// adjustment into a delete it cannot prove and warns.
void AddReference(const RefCounted *object);
void ReleaseReference(const RefCounted *object);

// Drops the reference a script value of a collection holds.
template <class T>
void ReleaseCollection(void *collection)
{
    ReleaseReference(static_cast<ICollection<T> *>(collection));
}

// Pushes an owned value of the collection that holds one reference of its own; nil for none.
template <class T>
void PushCollection(lua_State *L, ICollection<T> *collection)
{
    if (!collection) {
        lua_pushnil(L);
        return;
    }
    AddReference(collection);
    if (!lodrin::swig::PushReleased(L, collection, lodrin::swig::Type<ICollection<T>>::descriptor,
                                    &ReleaseCollection<T>, collection))
        ReleaseCollection<T>(collection);
}

template <class T>
struct CoreListClasses {
    using Collection = ICollection<T>;
    using Generator = tavra::ItemGeneratorBase<T>;
    using Library = tavra::LibraryGenerator<T>;

    static int GetCollection(lua_State *L)
    {
        return lodrin::swig::Guard(L, [L]() -> int {
            boost::intrusive_ptr<Collection> collection = lodrin::swig::SelfArg<Generator>(L)->GetCollection();
            PushCollection<T>(L, collection.get());
            return 1;
        });
    }

    static int SetCollection(lua_State *L)
    {
        return lodrin::swig::Guard(L, [L]() -> int {
            auto *self = lodrin::swig::SelfArg<Generator>(L);
            self->SetCollection(lodrin::swig::ObjectArg<Collection>(L, 2));
            return 0;
        });
    }

    // Names: the collection's, the base generator's and the library generator's script
    // names and pretty names.
    CoreListClasses(const char *collectionName, const char *collectionPretty, const char *baseName,
                    const char *basePretty, const char *libraryName, const char *libraryPretty)
        : collection(CoreModule(), {
              .name = collectionName,
              .pretty = collectionPretty,
              .destructor = &ReleaseCollection<T>,
              .methods = {{"GetItem", lodrin::swig::Dependent<&Collection::GetItem>}},
              .attributes = {},
              .bases = {lodrin::swig::Base<Collection, ICollectionNotify>("ICollectionNotify *")},
          }),
          base(CoreModule(), {
              .name = baseName,
              .pretty = basePretty,
              .destructor = lodrin::swig::DeleteObject<Generator>,
              .methods = {
                  {"GetData", lodrin::swig::Dependent<&Generator::GetData>},
                  {"GetDataForItem", lodrin::swig::Dependent<&Generator::GetDataForItem>},
                  {"GetCollectionSwig", &GetCollection},
                  {"SetCollectionSwig", &SetCollection},
              },
              .attributes = {{"Collection", &GetCollection, &SetCollection}},
              .bases = {lodrin::swig::Base<Generator, tavra::IItemGenerator>("tavra::IItemGenerator *")},
          }),
          library(CoreModule(), {
              .name = libraryName,
              .pretty = libraryPretty,
              .constructor = lodrin::swig::Constructor<Library, Collection *, tavra::Movie *, Bstrlib::BString, int>,
              .destructor = lodrin::swig::DeleteObject<Library>,
              .methods = {},
              .attributes = {},
              .bases = {lodrin::swig::Base<Library, Generator>(basePretty),
                        lodrin::swig::Base<Library, tavra::ILibraryGenerator>("tavra::ILibraryGenerator *")},
              .scriptType = &Library::s_pvSwigType,
          })
    {
    }

    lodrin::swig::ClassBinding<Collection> collection;
    lodrin::swig::ClassBinding<Generator> base;
    lodrin::swig::ClassBinding<Library> library;
};

} // namespace Trelin::swig
