#pragma once
// A softkey binding: the label of a menu-bar button, the script function a tap
// runs and the script value that function receives. Copies share the values.
#include "foundation/BString.h"
#include "foundation/LuaObjectRef.h"

namespace Trelin {

class Softkey {
public:
    Softkey() = default;
    Softkey(const Bstrlib::BString &text, const lodrin::LuaObjectRef &callback);
    Softkey(const Bstrlib::BString &text, const lodrin::LuaObjectRef &callback, const lodrin::LuaObjectRef &context);

    const Bstrlib::BString &GetText() const noexcept { return m_text; }
    void SetText(const Bstrlib::BString &text) { m_text = text; }
    const lodrin::LuaObjectRef &GetContext() const noexcept { return m_context; }
    void SetContext(const lodrin::LuaObjectRef &context) { m_context = context; }
    const lodrin::LuaObjectRef &GetCallbackFunction() const noexcept { return m_callback; }
    void SetCallbackFunction(const lodrin::LuaObjectRef &callback) { m_callback = callback; }

    // Calls the function with the context (nil when empty or of another state) in
    // protected mode; a script error is traced. False when there is nothing to call.
    bool Invoke() const;

    static void *s_pvSwigType;

private:
    Bstrlib::BString m_text;
    lodrin::LuaObjectRef m_context;
    lodrin::LuaObjectRef m_callback;
};

} // namespace Trelin
