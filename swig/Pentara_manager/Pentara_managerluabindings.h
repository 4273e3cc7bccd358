#pragma once
// The script module "Pentara_manager_svc": the favourite-contacts panel, its
// ellipse and the action constants.
#include "foundation/SwigModule.h"

#include <lua.hpp>

namespace Trelin::swig {

lodrin::swig::Module &PentaraManagerModule();

// The package.preload opener: puts the module's classes and constants into the globals; 0 results.
int OpenPentaraManagerModule(lua_State *state);

void LinkQxvPentaraBinding();
void LinkEllipseBinding();

} // namespace Trelin::swig
