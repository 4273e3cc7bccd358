/*
 * Adds a script file to an asset: on load the inline script runs first, then the file, then the
 * onLoad handlers, and a failure in either script keeps the handlers from running.
 */
#include "tavra/include/Behavior.h"

#include "tavra/include/LuaBind.h"
#include "tavra/include/NameHash.h"
#include "platform/script/Script.h"

namespace tavra {

void *Behavior::s_pvSwigType = nullptr;

Behavior::Behavior()
{
    SetTypeName(u"Behavior");
    GetPropertyList()->Add(NameHash(u"Script File"), &m_scriptFile);
    AddType(u"Behavior");
}

Behavior::~Behavior() = default;

void Behavior::OnLoad()
{
    if (!RunScript())
        return;
    const Bstrlib::BString file = m_scriptFile.Get();
    if (file.length() != 0) {
        lua_State *L = GetLUAState();
        if (!L)
            return;
        // Must come before the call, as the file's code finds its behavior through this global.
        GetScriptObject().SetGlobal(L, u"this");
        if (!LuaLoadFile(L, file))
            return;
        // Without a message handler: the error is reported once the call is over.
        if (platform::script::PCall(L, 0, 0, 0) != 0) {
            LuaError(L);
            return;
        }
    }
    onLoad.invoke(GetScriptObject());
}

lodrin::SwigScriptObject Behavior::CreateScriptObject()
{
    return {s_pvSwigType, this, 0};
}

} // namespace tavra
