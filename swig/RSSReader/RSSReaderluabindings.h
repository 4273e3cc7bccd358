#pragma once
// The script module "RSSReader_svc": the three ticker readers and their entry
// record for the ticker page.
#include "foundation/SwigModule.h"

#include <lua.hpp>

namespace Trelin::swig {

lodrin::swig::Module &RSSReaderModule();

// The package.preload opener: puts the module's classes into the globals; 0 results.
int OpenRSSReaderModule(lua_State *state);

void LinkRSSReaderBinding();
void LinkRSSInfoBinding();

} // namespace Trelin::swig
