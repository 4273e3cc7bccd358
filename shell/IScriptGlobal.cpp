/*
 * Publishes an object as a global in the given script state.
 */
#include "shell/IScriptGlobal.h"

namespace Trelin {

void IScriptGlobal::Publish(lua_State *state) { CreateScriptObject().SetGlobal(state, GetGlobalName()); }

} // namespace Trelin
