#pragma once
#include "foundation/LuaStateRecord.h"

namespace lodrin {

// Calls the function beneath the top `arguments` values of the record's state in
// protected mode, with the record's error handler as message handler, then lets
// the record's movie request a frame (under QuietScriptCalls only when the
// scripts called a native function or failed). Answers lua_pcall's result (0 when the
// record has no state); on failure the error value is left on top. Running out
// of memory throws std::bad_alloc once the call has returned and the frame is requested.
int ProtectedCall(const LuaStateRecord &record, int arguments, int results);

} // namespace lodrin
