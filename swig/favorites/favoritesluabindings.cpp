/*
 * Owns the bookmark script module and registers the common service classes and the bookmark list
 * generators with it. The static objects attach to the module as they are constructed, and the
 * record, collection and loader classes do the same from their own files. OpenFavoritesModule
 * first calls the link functions of those files, then opens the module for the Lua state.
 */
#include "swig/favorites/favoritesluabindings.h"

#include "services/favorites/WebFavoriteLoader.h"
#include "swig/ServiceBindings.h"

namespace Trelin::swig {

lodrin::swig::Module &FavoritesModule()
{
    // Made on first use: binding files register during static initialisation.
    static lodrin::swig::Module module("favorites_svc");
    return module;
}

namespace {

using Trelin::Services::WebFavorites::WebFavorite;

const CommonServiceClasses s_common(FavoritesModule());

const GeneratorBinding<WebFavorite> s_generators(FavoritesModule(), {
    .collection = "ICollectionWebFavorite",
    .collectionPretty = "ICollection<Trelin::Services::WebFavorites::WebFavorite > *",
    .base = "ItemGeneratorBaseWebFavorite",
    .basePretty = "tavra::ItemGeneratorBase<Trelin::Services::WebFavorites::WebFavorite > *",
    .library = "LibraryGeneratorWebFavorite",
    .libraryPretty = "tavra::LibraryGenerator<Trelin::Services::WebFavorites::WebFavorite > *",
    .serviceArguments = true,
});

} // namespace

int OpenFavoritesModule(lua_State *state)
{
    LinkWebFavoriteBinding();
    LinkWebFavoriteLoaderBinding();
    FavoritesModule().Open(state);
    return 0;
}

} // namespace Trelin::swig
