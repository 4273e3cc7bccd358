#pragma once
// The script module "io_svc": background picture loading and re-encoding, and the
// file operations page scripts may make inside the device root.
#include "foundation/SwigModule.h"

#include <lua.hpp>

namespace Trelin::swig {

lodrin::swig::Module &IoModule();

// The package.preload opener: puts the module's classes, functions and
// constants into the globals; returns 0 results.
int OpenIoModule(lua_State *state);

// One per binding file of the module (see OpenIoModule).
void LinkAsyncTaskBinding();
void LinkFileOperationBinding();

} // namespace Trelin::swig
