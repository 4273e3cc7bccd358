/*
 * Turns the registry's 32-bit language setting into a usable 16-bit LANGID.
 */
#include "platform/today/UserLanguage.h"

#include "platform/registry/RegistryApi.h"

namespace platform::today {

uint16_t UserDefaultUILanguage()
{
    uint32_t language = kDefaultUILanguage;
    // Checked before narrowing: the cast would cut 0x10C0A to 0x0C0A, passing a bad value off as
    // Spanish.
    if (platform::registry::GetDWORD(platform::registry::HKEY_CURRENT_USER, u"MUI", u"CurLang", language) !=
            platform::registry::ERROR_SUCCESS ||
        language == 0 || language > 0xFFFF)
        return kDefaultUILanguage;
    return uint16_t(language);
}

} // namespace platform::today
