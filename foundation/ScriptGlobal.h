#pragma once
// Base of the shell objects that scripts see under a fixed global name. The owner
// connects Publish, bound to the object, to a movie's OnConnectExternalLuaBindings,
// so that every state the movie creates afterwards gets the global.
#include "foundation/BString.h"
#include "foundation/SwigScriptObject.h"

#include <lua.hpp>

namespace lodrin {

template <class Derived>
class ScriptGlobal {
public:
    virtual ~ScriptGlobal() = default;

    // The whole object as its own class, also when this base does not start it.
    virtual SwigScriptObject CreateScriptObject()
    {
        return {Derived::s_pvSwigType, static_cast<Derived *>(this), 0};
    }

    // Never null: a name never assigned reads as an empty text.
    virtual const char16_t *GetName()
    {
        if (m_name.isNull())
            m_name.newHeader();
        return m_name;
    }

    // globals[name] = the object (raw set, not owned by the script); the stack is
    // left as it was, and a second publishing replaces the first.
    void Publish(lua_State *L) { CreateScriptObject().SetGlobal(L, GetName()); }

protected:
    ScriptGlobal() = default;
    ScriptGlobal(const ScriptGlobal &) = default;
    ScriptGlobal &operator=(const ScriptGlobal &) = default;

    // Assigned by the derived class's constructor.
    Bstrlib::BString m_name;
};

} // namespace lodrin
