#pragma once
// The script module "dravik_bootstrap_svc": the operator's first-start bootstrap
// for the first-start page (start, follow and query it).
#include "foundation/SwigModule.h"

#include <lua.hpp>

namespace Trelin::swig {

lodrin::swig::Module &DravikBootstrapModule();

// The package.preload opener: puts the module's classes and constants into the
// globals; returns 0 results.
int OpenDravikBootstrapModule(lua_State *state);

// One per binding file of the module (see OpenDravikBootstrapModule).
void LinkDravikBootstrapBinding();

} // namespace Trelin::swig
