#pragma once
// What the service modules' binding files share besides counted values
// (swig/CountedValue.h) and record generators (swig/GeneratorBinding.h): whole
// numbers in the device's 16.16 form, and the small value classes every service
// module registers (out_param_bool, optionalstring).
#include "foundation/BString.h"
#include "foundation/Optional.h"
#include "foundation/OutParam.h"
#include "foundation/RefCounted.h"
#include "foundation/SwigBinding.h"
#include "swig/CountedValue.h"
#include "swig/GeneratorBinding.h"
#include "tavra/include/IItemGenerator.h"
#include "tavra/include/ILibraryGenerator.h"
#include "tavra/include/Movie.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace Trelin::swig {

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

// The setter of read-only attributes whose assignment raises "This variable is
// immutable" (a null setter raises the runtime's own "Attempt to set ...").
inline int RefuseAssignment(lua_State *L)
{
    lua_pushliteral(L, "This variable is immutable");
    lodrin::swig::RaiseTop(L);
}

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
