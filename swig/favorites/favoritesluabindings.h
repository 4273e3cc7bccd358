#pragma once
// The script module "favorites_svc": the browser's bookmarks for the web
// favourites page: the hotlist loader, the bookmark records, their collection
// and the list generators over it.
#include "foundation/SwigModule.h"

#include <lua.hpp>

namespace Trelin::swig {

lodrin::swig::Module &FavoritesModule();

// The package.preload opener: puts the module's classes into the globals; 0 results.
int OpenFavoritesModule(lua_State *state);

void LinkWebFavoriteBinding();
void LinkWebFavoriteLoaderBinding();

} // namespace Trelin::swig
