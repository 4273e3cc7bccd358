#pragma once
// The script module "launcher_svc": launch items, their managers and the music
// player's controller for the programs page and the home page.
#include "foundation/SwigModule.h"

#include <lua.hpp>

namespace Trelin::swig {

lodrin::swig::Module &LauncherModule();

// The package.preload opener: puts the module's classes, functions and
// constants into the globals; returns 0 results.
int OpenLauncherModule(lua_State *state);

// One per binding file of the module (see OpenLauncherModule).
void LinkPlayerControllerBinding();
void LinkLaunchItemBinding();
void LinkLaunchManagerBinding();
void LinkAsyncIconLoaderBinding();

} // namespace Trelin::swig
