#pragma once
// An object that publishes itself under a fixed global name in every script state
// a referenced movie creates ("_request", "_dialog", "_application").
#include "foundation/BString.h"
#include "foundation/SwigScriptObject.h"

#include <lua.hpp>

namespace Trelin {

class IScriptGlobal {
public:
    virtual ~IScriptGlobal() = default;
    // The object as a script value of its own class, not owned by the script.
    virtual lodrin::SwigScriptObject CreateScriptObject() = 0;
    virtual Bstrlib::BString GetGlobalName() = 0;

    // globals[GetGlobalName()] = CreateScriptObject(); the stack is left as it was.
    void Publish(lua_State *state);

protected:
    IScriptGlobal() = default;
    IScriptGlobal(const IScriptGlobal &) = default;
    IScriptGlobal &operator=(const IScriptGlobal &) = default;
};

} // namespace Trelin
