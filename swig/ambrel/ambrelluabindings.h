#pragma once
// The script module "ambrel_svc": the operator edition's settings, its downloads
// categories and thumbnails, the photo-upload status and the launches of the
// operator's applications. AmbrelStatus inherits the machine-status members when
// "machine_status_svc" is open in the same state too.
#include "foundation/SwigModule.h"

#include <lua.hpp>

namespace Trelin::swig {

lodrin::swig::Module &AmbrelModule();

// The package.preload opener: puts the module's classes, functions and
// constants into the globals; returns 0 results.
int OpenAmbrelModule(lua_State *state);

// One per binding file of the module (see OpenAmbrelModule).
void LinkAmbrelCategoryBinding();
void LinkAmbrelDownloadsWrapperBinding();
void LinkAmbrelStatusBinding();

} // namespace Trelin::swig
