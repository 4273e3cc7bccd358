#pragma once
#include "foundation/LuaStateRecord.h"

namespace lodrin {

// Calls the function beneath the top `arguments` values of the record's state in
// protected mode, with the record's error handler as message handler, then lets
// the record's movie request a frame. Answers lua_pcall's result (0 when the
// record has no state); on failure the error value is left on top.
int ProtectedCall(const LuaStateRecord &record, int arguments, int results);

} // namespace lodrin
