#pragma once
// The script module "call_log_database_svc": the call history for page scripts.
#include "foundation/SwigModule.h"

#include <lua.hpp>

namespace Trelin::swig {

lodrin::swig::Module &CallLogDatabaseModule();

// The package.preload opener: puts the module's classes, functions and
// constants into the globals; returns 0 results.
int OpenCallLogDatabaseModule(lua_State *state);

// One per binding file of the module (see OpenCallLogDatabaseModule).
void LinkCallLogContactBinding();
void LinkCallLogDatabaseBinding();
void LinkCallLogQueryResultBinding();

} // namespace Trelin::swig
