#pragma once
// The script modules every script state of the shell gets. The shell does not know
// them: the program hands it the table that its script modules (swig/) keep, so that
// the shell never depends on the bindings of its own classes.
#include <lua.hpp>

#include <span>

namespace Trelin {

struct ServiceModule {
    const char *name;
    // Null while the service is not part of the program.
    lua_CFunction opener;
};

struct ScriptModules {
    // Opens the core module into a state's globals; null for none.
    void (*openCore)(lua_State *state) = nullptr;
    // Registered in package.preload, in this order.
    std::span<const ServiceModule> services;
};

} // namespace Trelin
