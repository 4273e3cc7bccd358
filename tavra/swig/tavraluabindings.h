#pragma once
// The engine's script module: its classes, functions and constants go straight
// into the globals of every script state the engine creates.
#include "foundation/SwigModule.h"
#include "tavra/include/TavraExport.h"

#include <lua.hpp>

namespace tavra::swig {

// The module that the engine's binding files register with.
lodrin::swig::Module &EngineModule();

} // namespace tavra::swig

extern "C" {
// Opens the module into the state's globals; leaves the stack as it was; returns 1.
TAVRA_API int luaopen_tavra(lua_State *L);
// Pushes a value for the object (nil, and null, for a null object); the shell pushes
// its own objects through it.
TAVRA_API void *SwigPushNewObject_tavra(lua_State *L, void *object, void *type, int owned);
}
