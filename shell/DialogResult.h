#pragma once
// What a dialog answered: how it was left and a value its script chose.
#include "foundation/BString.h"
#include "shell/DialogTypes.h"

namespace Trelin {

class DialogResult {
public:
    int GetExitType() const noexcept { return m_exitType; }
    void SetExitType(int exitType) noexcept { m_exitType = exitType; }
    Bstrlib::BString GetUserValue() const { return m_userValue; }
    void SetUserValue(const Bstrlib::BString &value) { m_userValue = value; }

    static void *s_pvSwigType;

private:
    Bstrlib::BString m_userValue;
    // OK until the request exits.
    int m_exitType = static_cast<int>(DialogExitType::OK);
};

} // namespace Trelin
