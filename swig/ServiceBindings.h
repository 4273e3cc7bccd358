#pragma once
// What the service modules' binding files share: shared (reference-counted)
// results, the record generators over a service's collections, and the small
// value classes every service module registers (out_param_bool, optionalstring).
#include "foundation/BString.h"
#include "foundation/ICollection.h"
#include "foundation/Optional.h"
#include "foundation/OutParam.h"
#include "foundation/RefCounted.h"
#include "foundation/SwigBinding.h"
#include "tavra/include/IItemGenerator.h"
#include "tavra/include/ILibraryGenerator.h"
#include "tavra/include/ItemGeneratorBase.h"
#include "tavra/include/LibraryGenerator.h"
#include "tavra/include/Movie.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace Trelin::swig {

// Drops one reference; out of line so that the compiler does not follow the
// base-class adjustment of a pointer whose allocation it cannot see.
void ReleaseReference(const RefCounted *object);

// Releases the one reference a shared script value holds; T is the type the
// value was pushed as, so the cast back is exact.
template <class T>
void ReleaseShared(void *object)
{
    if (object)
        ReleaseReference(static_cast<T *>(object));
}

// Pushes a shared value that takes over the caller's reference (from
// intrusive_ptr::detach). nil for null.
template <class T>
void PushShared(lua_State *L, T *adopted)
{
    if (!adopted) {
        lua_pushnil(L);
        return;
    }
    lodrin::swig::PushReleased(L, adopted, lodrin::swig::Type<T>::descriptor, &ReleaseShared<T>, adopted);
}

// Whole numbers reach the service modules' scripts as the 16.16 form they had on
// the device: shifted left by 16, so only their low 16 bits survive (70,000 reads
// as 4, 32,768 as -32,768).
inline void PushInteger16(lua_State *L, std::int64_t value)
{
    platform::script::PushInteger(L, static_cast<std::int16_t>(static_cast<std::uint16_t>(value)));
}

template <auto M>
int Integer16Wrapper(lua_State *L)
{
    using namespace lodrin::swig;
    return Guard(L, [L]() -> int {
        using S = Signature<decltype(M)>;
        auto *self = SelfArg<typename S::Class>(L);
        PushInteger16(L, static_cast<std::int64_t>(S::template Call<M>(L, self, std::make_index_sequence<S::params>())));
        return 1;
    });
}

// A method whose whole-number result is pushed as above.
template <auto M>
inline constexpr lua_CFunction Integer16 = &Integer16Wrapper<M>;

// An object argument where a missing argument reads as nil (null).
template <class T>
T *OptionalObjectArg(lua_State *L, int idx)
{
    return lua_isnone(L, idx) ? nullptr : lodrin::swig::ObjectArg<T>(L, idx);
}

template <class T>
int GetGeneratorCollection(lua_State *L)
{
    using namespace lodrin::swig;
    return Guard(L, [L]() -> int {
        auto *self = SelfArg<tavra::ItemGeneratorBase<T>>(L);
        PushShared<ICollection<T>>(L, self->GetCollection().detach());
        return 1;
    });
}

template <class T>
int SetGeneratorCollection(lua_State *L)
{
    using namespace lodrin::swig;
    return Guard(L, [L]() -> int {
        auto *self = SelfArg<tavra::ItemGeneratorBase<T>>(L);
        self->SetCollection(OptionalObjectArg<ICollection<T>>(L, 2));
        return 0;
    });
}

// A generator needs a movie to find its character in: nil is refused.
template <class T>
int NewLibraryGenerator(lua_State *L)
{
    using namespace lodrin::swig;
    return Guard(L, [L]() -> int {
        ICollection<T> *collection = OptionalObjectArg<ICollection<T>>(L, 1);
        tavra::Movie *movie = OptionalObjectArg<tavra::Movie>(L, 2);
        if (!movie)
            RaiseInvalidArgument(L, 2);
        const Bstrlib::BString library = ValueConvert<Bstrlib::BString>::Get(L, 3);
        const int id = ValueConvert<int>::Get(L, 4);
        auto *generator = new (std::nothrow) tavra::LibraryGenerator<T>(collection, movie, library, id);
        PushObject(L, generator, Type<tavra::LibraryGenerator<T>>::descriptor, true);
        return 1;
    });
}

// The collection interface, the generator base and the library generator of one
// record type; records are handed out dependent on the collection or generator.
template <class T>
struct RecordGeneratorClasses {
    struct Names {
        const char *collection, *collectionPretty;
        const char *base, *basePretty;
        const char *library, *libraryPretty;
    };

    RecordGeneratorClasses(lodrin::swig::Module &module, const Names &n)
        : collection(module, {
              .name = n.collection,
              .pretty = n.collectionPretty,
              .destructor = &ReleaseShared<ICollection<T>>,
              .methods = {{"GetItem", lodrin::swig::Dependent<&ICollection<T>::GetItem>}},
              .bases = {lodrin::swig::Base<ICollection<T>, ICollectionNotify>("ICollectionNotify *")},
          }),
          base(module, {
              .name = n.base,
              .pretty = n.basePretty,
              .destructor = lodrin::swig::DeleteObject<tavra::ItemGeneratorBase<T>>,
              .methods = {
                  {"GetData", lodrin::swig::Dependent<&tavra::ItemGeneratorBase<T>::GetData>},
                  {"GetDataForItem", lodrin::swig::Dependent<&tavra::ItemGeneratorBase<T>::GetDataForItem>},
                  {"GetCollectionSwig", &GetGeneratorCollection<T>},
                  {"SetCollectionSwig", &SetGeneratorCollection<T>},
              },
              .attributes = {{"Collection", &GetGeneratorCollection<T>, &SetGeneratorCollection<T>}},
              .bases = {lodrin::swig::Base<tavra::ItemGeneratorBase<T>, tavra::IItemGenerator>(
                  "tavra::IItemGenerator *")},
          }),
          library(module, {
              .name = n.library,
              .pretty = n.libraryPretty,
              .constructor = &NewLibraryGenerator<T>,
              .destructor = lodrin::swig::DeleteObject<tavra::LibraryGenerator<T>>,
              .bases = {lodrin::swig::Base<tavra::LibraryGenerator<T>, tavra::ItemGeneratorBase<T>>(n.basePretty),
                        lodrin::swig::Base<tavra::LibraryGenerator<T>, tavra::ILibraryGenerator>(
                            "tavra::ILibraryGenerator *")},
              .scriptType = &tavra::LibraryGenerator<T>::s_pvSwigType,
          })
    {
    }

    lodrin::swig::ClassBinding<ICollection<T>> collection;
    lodrin::swig::ClassBinding<tavra::ItemGeneratorBase<T>> base;
    lodrin::swig::ClassBinding<tavra::LibraryGenerator<T>> library;
};

// "out_param_bool" (get, set, value) and "optionalstring" (HasValue, GetValue),
// and the engine and core types the service modules hand out.
struct CommonServiceClasses {
    explicit CommonServiceClasses(lodrin::swig::Module &module);

    lodrin::swig::ClassBinding<out_param<bool>> outParamBool;
    lodrin::swig::ClassBinding<lodrin::optional<Bstrlib::BString>> optionalString;
    lodrin::swig::TypeDeclaration<lodrin::detail::ILuaEvent> event;
    lodrin::swig::TypeDeclaration<ICollectionNotify> collectionNotify;
    lodrin::swig::TypeDeclaration<tavra::IItemGenerator> itemGenerator;
    lodrin::swig::TypeDeclaration<tavra::ILibraryGenerator> libraryGenerator;
    lodrin::swig::TypeDeclaration<tavra::Movie> movie;
    lodrin::swig::TypeDeclaration<tavra::Asset> asset;
};

} // namespace Trelin::swig
