/*
 * Takes the first locale variable that is set and not empty, and maps it to a code from the
 * engine's list. The choice of variable is final: if its value matches nothing, the default is
 * used and later variables are not tried.
 */
#include "shell/UserLocale.h"

#include "tavra/include/LocaleID.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace Trelin {

Bstrlib::BString UserLocale::Code()
{
    for (const char *variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char *value = std::getenv(variable);
        if (value && *value)
            return CodeFor(value);
    }
    return Bstrlib::BString(u"en-us");
}

Bstrlib::BString UserLocale::CodeFor(const char *name)
{
    // "de_DE.UTF-8@euro" -> "de-de"
    std::u16string wanted;
    for (const char *p = name; p && *p && *p != '.' && *p != '@'; ++p)
        wanted.push_back(*p == '_' ? u'-' : char16_t(std::tolower(static_cast<unsigned char>(*p))));
    // The hyphen makes the prefix a whole language: "fr" becomes "fr-", which fits "fr-fr" but no
    // longer language name. An empty name leaves only "-", which the size test below excludes.
    const std::u16string language = wanted.substr(0, wanted.find(u'-')) + u"-";
    const tavra::LocaleID *sameLanguage = nullptr;
    for (int i = 0; i < tavra::LocaleID::GetLocaleIDCount(); ++i) {
        const tavra::LocaleID *id = tavra::LocaleID::GetLocaleIDByIndex(i);
        const std::u16string code(id->GetCode());
        // An exact match wins even when a same-language entry came earlier in the list.
        if (code == wanted)
            return Bstrlib::BString(code);
        if (!sameLanguage && language.size() > 1 && code.compare(0, language.size(), language) == 0)
            sameLanguage = id;
    }
    return Bstrlib::BString(sameLanguage ? sameLanguage->GetCode() : u"en-us");
}

} // namespace Trelin
