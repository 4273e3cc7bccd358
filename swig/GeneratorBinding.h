#pragma once
// The list classes a script module binds for one of its record types: the
// collection interface "ICollection<record>", the generator base
// "ItemGeneratorBase<record>" and the library generator "LibraryGenerator<record>".
// Every module binds them through this one template; the options say where a
// module's rules differ.
#include "foundation/BString.h"
#include "foundation/ICollection.h"
#include "foundation/SwigBinding.h"
#include "swig/CountedValue.h"
#include "tavra/include/IItemGenerator.h"
#include "tavra/include/ILibraryGenerator.h"
#include "tavra/include/ItemGeneratorBase.h"
#include "tavra/include/LibraryGenerator.h"
#include "tavra/include/Movie.h"

#include <memory>
#include <new>

namespace Trelin::swig {

// An object argument where a missing argument reads as nil (null).
template <class T>
T *OptionalObjectArg(lua_State *L, int idx)
{
    return lua_isnone(L, idx) ? nullptr : lodrin::swig::ObjectArg<T>(L, idx);
}

template <class T>
struct GeneratorBinding {
    using Collection = ICollection<T>;
    using Generator = tavra::ItemGeneratorBase<T>;
    using Library = tavra::LibraryGenerator<T>;

    struct Options {
        // Null when the module binds the collection interface itself.
        const char *collection = nullptr, *collectionPretty = nullptr;
        const char *base = nullptr, *basePretty = nullptr;
        const char *library = nullptr, *libraryPretty = nullptr;
        // How a record reaches the script; by default dependent on the generator.
        lua_CFunction getData = lodrin::swig::Dependent<&Generator::GetData>;
        lua_CFunction getDataForItem = lodrin::swig::Dependent<&Generator::GetDataForItem>;
        // The service modules' rule: a missing collection argument reads as nil and
        // a library generator without a movie is refused ("Invalid argument 2");
        // otherwise every argument must be given and a nil movie is taken.
        bool serviceArguments = false;
    };

    // The script's value of the collection holds a reference of its own.
    static int GetCollection(lua_State *L)
    {
        return lodrin::swig::Guard(L, [L]() -> int {
            auto *self = lodrin::swig::SelfArg<Generator>(L);
            PushAdopted<Collection>(L, self->GetCollection().detach());
            return 1;
        });
    }

    template <bool missingIsNil>
    static int SetCollection(lua_State *L)
    {
        return lodrin::swig::Guard(L, [L]() -> int {
            auto *self = lodrin::swig::SelfArg<Generator>(L);
            self->SetCollection(missingIsNil ? OptionalObjectArg<Collection>(L, 2)
                                             : lodrin::swig::ObjectArg<Collection>(L, 2));
            return 0;
        });
    }

    // A generator needs a movie to find its character in: nil is refused.
    static int NewLibraryWithMovie(lua_State *L)
    {
        using namespace lodrin::swig;
        return Guard(L, [L]() -> int {
            Collection *collection = OptionalObjectArg<Collection>(L, 1);
            tavra::Movie *movie = OptionalObjectArg<tavra::Movie>(L, 2);
            if (!movie)
                RaiseInvalidArgument(L, 2);
            const Bstrlib::BString library = ValueConvert<Bstrlib::BString>::Get(L, 3);
            const int id = ValueConvert<int>::Get(L, 4);
            auto *generator = new (std::nothrow) Library(collection, movie, library, id);
            PushObject(L, generator, Type<Library>::descriptor, true);
            return 1;
        });
    }

    // The collection's class, registered before the generators' as they name it.
    static std::unique_ptr<lodrin::swig::ClassBinding<Collection>> CollectionClass(lodrin::swig::Module &module,
                                                                                   const Options &o)
    {
        if (!o.collection)
            return nullptr;
        return std::make_unique<lodrin::swig::ClassBinding<Collection>>(
            module, lodrin::swig::ClassTable{
                        .name = o.collection,
                        .pretty = o.collectionPretty,
                        .destructor = &ReleaseCounted<Collection>,
                        .methods = {{"GetItem", lodrin::swig::Dependent<&Collection::GetItem>}},
                        .bases = {lodrin::swig::Base<Collection, ICollectionNotify>("ICollectionNotify *")},
                    });
    }

    GeneratorBinding(lodrin::swig::Module &module, const Options &o)
        : collection(CollectionClass(module, o)),
          base(module, {
              .name = o.base,
              .pretty = o.basePretty,
              .destructor = lodrin::swig::DeleteObject<Generator>,
              .methods = {
                  {"GetData", o.getData},
                  {"GetDataForItem", o.getDataForItem},
                  {"GetCollectionSwig", &GetCollection},
                  {"SetCollectionSwig", o.serviceArguments ? &SetCollection<true> : &SetCollection<false>},
              },
              .attributes = {{"Collection", &GetCollection,
                              o.serviceArguments ? &SetCollection<true> : &SetCollection<false>}},
              .bases = {lodrin::swig::Base<Generator, tavra::IItemGenerator>("tavra::IItemGenerator *")},
          }),
          library(module, {
              .name = o.library,
              .pretty = o.libraryPretty,
              .constructor = o.serviceArguments
                                 ? &NewLibraryWithMovie
                                 : lodrin::swig::Constructor<Library, Collection *, tavra::Movie *, Bstrlib::BString, int>,
              .destructor = lodrin::swig::DeleteObject<Library>,
              .bases = {lodrin::swig::Base<Library, Generator>(o.basePretty),
                        lodrin::swig::Base<Library, tavra::ILibraryGenerator>("tavra::ILibraryGenerator *")},
              .scriptType = &Library::s_pvSwigType,
          })
    {
    }

    std::unique_ptr<lodrin::swig::ClassBinding<Collection>> collection;
    lodrin::swig::ClassBinding<Generator> base;
    lodrin::swig::ClassBinding<Library> library;
};

} // namespace Trelin::swig
