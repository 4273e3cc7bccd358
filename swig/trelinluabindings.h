#pragma once
// The shell's core script module: its classes, functions and constants go
// straight into the globals of a script state, beside the engine's module.
#include <lua.hpp>

namespace Trelin {

// Opens the module into the state; the stack is left as it was.
void OpenCoreScriptModule(lua_State *state);

} // namespace Trelin
