#pragma once
// The engine's record of one script state, attached with lua_setawesomedata and
// so shared by the state's coroutines. Only what the foundation's script calls
// need is here; the engine fills it when it prepares a state.
#include <lua.hpp>

#include "platform/script/Script.h"

namespace tavra {
class Movie;
}

namespace lodrin {

struct LuaStateRecord {
    // The main state (never a coroutine).
    lua_State *state = nullptr;
    // Message handler of every protected call.
    lua_CFunction errorHandler = nullptr;
    // Called with `movie` after every protected call, with whether the call had an
    // effect beyond the scripts' own values (or failed): the movie then requests a frame.
    void (*update)(tavra::Movie *movie, bool effect) = nullptr;
    tavra::Movie *movie = nullptr;
};

inline LuaStateRecord *GetLuaStateRecord(lua_State *L)
{
    return static_cast<LuaStateRecord *>(lua_getawesomedata(L));
}

} // namespace lodrin
