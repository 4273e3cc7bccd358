#pragma once
// A child asset that runs a script file ("Script File") in its clip's state when
// it first becomes live, after its own inline script.
#include "tavra/include/Asset.h"
#include "tavra/include/FilepathProperty.h"

namespace tavra {

class TAVRA_API Behavior : public Asset {
public:
    Behavior();
    ~Behavior() override;

    Bstrlib::BString GetScriptFile() const { return m_scriptFile.Get(); }
    void SetScriptFile(const Bstrlib::BString &path) { m_scriptFile = path; }

    static const char16_t *GetType() noexcept { return u"Behavior"; }

    static void *s_pvSwigType;

protected:
    void OnLoad() override;
    lodrin::SwigScriptObject CreateScriptObject() override;

private:
    FilepathProperty m_scriptFile;
};

} // namespace tavra
