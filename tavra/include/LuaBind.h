#pragma once
// The engine's script-side plumbing shared by every state it creates and by the
// host's own page scripts: the error handler, the file loader and the three
// built-in functions "trace", "debugbreak" and "quit".
#include "tavra/include/TavraExport.h"

#include <lua.hpp>

namespace tavra {

// The message handler of every protected call, also called directly after a failed
// call: traces the error on top of the stack (popped) with the failing level and a
// stack dump, and answers 1. A null state answers 0. Called directly, a
// "not enough memory" message throws std::bad_alloc; as a message handler it never
// throws into the runtime: the message is handed back untouched and the memory
// failure is raised once the protected call has returned (see ScriptHost).
TAVRA_API int LuaError(lua_State *L);

// Loads a script file (UTF-16LE source with a byte-order mark, or a precompiled
// chunk with the wide "\033Lua" signature) without running it; on success the chunk
// is on top of the stack. Failures are traced and answer false.
TAVRA_API bool LuaLoadFile(lua_State *L, const char16_t *path);

// Script "trace": traces its last argument when it converts to a string.
TAVRA_API int LuaTrace(lua_State *L);
// Script "debugbreak": reports an assertion and goes on.
TAVRA_API int LuaDebugBreak(lua_State *L);
// Script "quit": ends the process at once with exit code 1337, cleaning up nothing.
[[noreturn]] TAVRA_API int LuaQuit(lua_State *L);

// Sets "trace", "debugbreak" and "quit" in the globals (raw sets).
TAVRA_API void RegisterLuaBuiltins(lua_State *L);

// Raises, on the UI thread, a memory failure that a message handler had to keep
// inside the runtime; nothing when none is pending.
TAVRA_API void RaisePendingMemoryFailure();

} // namespace tavra
