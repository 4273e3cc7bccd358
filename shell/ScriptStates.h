#pragma once
// Prepares every script state a movie of the shell creates: the core module
// opened directly, the service modules registered in package.preload (each once
// its service exists), and the global "_application".
#include "shell/ScriptModules.h"

#include <lua.hpp>

namespace tavra {
class Movie;
}

namespace Trelin {

class ScriptStates {
public:
    // The modules the program hands in at its start (none until then).
    static void Use(const ScriptModules &modules);
    static const ScriptModules &Modules();

    // Connects OnLuaStateCreated and then SetApplicationGlobal to the movie's
    // external-bindings signal.
    static void Connect(tavra::Movie &movie);

    static void OnLuaStateCreated(lua_State *state);
    static void SetApplicationGlobal(lua_State *state);
    // package.preload[name] = opener, when package and package.preload are tables;
    // the stack is left as it was.
    static void RegisterPreloadModule(lua_State *state, const char *name, lua_CFunction opener);
};

} // namespace Trelin
