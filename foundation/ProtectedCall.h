#pragma once
#include "foundation/LuaStateRecord.h"

namespace lodrin {

// Calls the function beneath the top `arguments` values of the record's state in
// protected mode, with the record's error handler as message handler, then hands
// the record's update its movie and whether the call had an effect (its scripts
// called a binding that may change engine state) or failed. Answers lua_pcall's
// result (0 when the record has no state); on failure the error value is left on
// top. Running out of memory throws std::bad_alloc once the call has returned and
// the update has run.
int ProtectedCall(const LuaStateRecord &record, int arguments, int results);

} // namespace lodrin
