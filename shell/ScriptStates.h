#pragma once
// Prepares every script state a movie of the shell creates: the core module
// opened directly, the service modules registered in package.preload (each once
// its service exists), and the global "_application" for the application the
// movie belongs to (kept with the state, where the script bindings find it).
#include "shell/ScriptModules.h"

#include <lua.hpp>

namespace tavra {
class Movie;
}

namespace Trelin {

class Application;

class ScriptStates {
public:
    // The modules the program hands in at its start (none until then).
    static void Use(const ScriptModules &modules);
    static const ScriptModules &Modules();

    // Connects OnLuaStateCreated and then, with an application, its global to the
    // movie's external-bindings signal.
    static void Connect(tavra::Movie &movie, Application *application);

    static void OnLuaStateCreated(lua_State *state);
    // Sets the global and keeps the application with the state (for ApplicationOf).
    static void SetApplicationGlobal(lua_State *state, Application &application);
    // The application the state was prepared for; null for a state of none. The
    // state's coroutines share it.
    static Application *ApplicationOf(lua_State *state);
    // package.preload[name] = opener, when package and package.preload are tables;
    // the stack is left as it was.
    static void RegisterPreloadModule(lua_State *state, const char *name, lua_CFunction opener);
};

} // namespace Trelin
