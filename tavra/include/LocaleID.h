#pragma once
// The languages the system knows: a locale code and its Windows locale identifier.
// The host turns the device's user-interface language into the code it loads
// movies with.
#include "tavra/include/TavraExport.h"

namespace tavra {

class TAVRA_API LocaleID {
public:
    // The display name is not kept.
    constexpr LocaleID(const char16_t *, const char16_t *code, int lcid) : m_code(code), m_lcid(lcid) {}

    const char16_t *GetCode() const { return m_code; }
    int GetLCID() const { return m_lcid; }

    static int GetLocaleIDCount();
    // Null outside 0 to GetLocaleIDCount() - 1.
    static const LocaleID *GetLocaleIDByIndex(int index);
    // The entry of lcid, else the first of the same primary language (the low 10
    // bits), else "en-us". Never null.
    static const LocaleID *GetLocaleIDByLCID(int lcid);

private:
    const char16_t *m_code;
    int m_lcid;
};

} // namespace tavra
