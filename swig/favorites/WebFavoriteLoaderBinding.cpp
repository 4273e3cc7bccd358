// Script classes "WebFavoriteLoader" (Load with 0, 1 or 2 arguments,
// IsDataStaleSinceLoad) and "OperaFavoriteLoader" (made with the hotlist's path,
// owned by the script).
#include "foundation/SwigBinding.h"
#include "services/favorites/OperaFavoriteLoader.h"
#include "swig/CountedValue.h"
#include "swig/favorites/favoritesluabindings.h"

namespace Trelin::swig {

// Empty: OpenFavoritesModule calls it to keep this file and its static registrations in the
// program.
void LinkWebFavoriteLoaderBinding() {}

namespace {

using namespace lodrin::swig;
using Trelin::Services::WebFavorites::OperaFavoriteLoader;
using Trelin::Services::WebFavorites::WebFavoriteCollection;
using Trelin::Services::WebFavorites::WebFavoriteLoader;

// Load with `Given` of its two arguments; the result's value holds its own reference.
template <int Given>
struct Load {
    // Counts the receiver too: Load<0> has arity 1, Load<1> has 2 and Load<2> has 3, so the three
    // differ in the number of stack slots.
    static constexpr int arity = 1 + Given;
    static int Call(lua_State *L)
    {
        return Guard(L, [L]() -> int {
            WebFavoriteLoader *self = SelfArg<WebFavoriteLoader>(L);
            // Slot 2 is read only when the argument was given; Load<0> stops at the first test and
            // skip is false.
            const bool skip = Given >= 1 && Arg<bool>(L, 2);
            // Without a second argument slot 3 is left alone and the limit is kNoLimit.
            const std::uint32_t maximum = Given >= 2 ? Arg<std::uint32_t>(L, 3) : WebFavoriteLoader::kNoLimit;
            // The raw pointer carries one reference from here to PushAdopted, which hands it to
            // the script's value.
            WebFavoriteCollection *result =
                AdoptReference<WebFavoriteCollection>([&] { return self->Load(skip, maximum); });
            PushAdopted<WebFavoriteCollection>(L, result);
            return 1;
        });
    }
};

const ClassBinding<WebFavoriteLoader> s_loader(FavoritesModule(), {
    .name = "WebFavoriteLoader",
    .pretty = "Trelin::Services::WebFavorites::WebFavoriteLoader *",
    .destructor = DeleteObject<WebFavoriteLoader>,
    .methods = {
        {"Load", Overloads<"WebFavoriteLoader_Load", Load<0>, Load<1>, Load<2>>},
        {"IsDataStaleSinceLoad", Method<&WebFavoriteLoader::IsDataStaleSinceLoad>},
    },
    .scriptType = &WebFavoriteLoader::s_pvSwigType,
});

// Load and IsDataStaleSinceLoad are not listed again, as they come through the base entry. Its
// text has to stay the same as the pretty name of s_loader.
const ClassBinding<OperaFavoriteLoader> s_opera(FavoritesModule(), {
    .name = "OperaFavoriteLoader",
    .pretty = "Trelin::Services::WebFavorites::OperaFavoriteLoader *",
    .constructor = Constructor<OperaFavoriteLoader, Bstrlib::BString>,
    .destructor = DeleteObject<OperaFavoriteLoader>,
    .bases = {Base<OperaFavoriteLoader, WebFavoriteLoader>("Trelin::Services::WebFavorites::WebFavoriteLoader *")},
    .scriptType = &OperaFavoriteLoader::s_pvSwigType,
});

} // namespace

} // namespace Trelin::swig
