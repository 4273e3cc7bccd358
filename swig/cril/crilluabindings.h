#pragma once
// The script module "cril_svc": the operator logo chosen by the SIM, and the
// product setting about the operator's name.
#include "foundation/SwigModule.h"

#include <lua.hpp>

namespace Trelin::swig {

lodrin::swig::Module &CrilModule();

// The package.preload opener: puts the module's classes into the globals; 0 results.
int OpenCrilModule(lua_State *state);

void LinkOperatorLogoCustomizationBinding();

} // namespace Trelin::swig
