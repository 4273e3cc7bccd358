/*
 * Holds the fixed table of known locales and looks entries up by position or by numeric id.
 * Results point into static storage, so callers never free them.
 */
#include "tavra/include/LocaleID.h"

#include <iterator>

namespace tavra {

namespace {

// Order matters: the first entry is the final fallback, and among entries sharing a language the
// earlier one answers for unlisted regions.
constexpr LocaleID kLocales[] = {
    {u"English (United States)", u"en-us", 1033},
    {u"Chinese (Taiwan)", u"zh-tw", 1028},
    {u"Catalan", u"ca-es", 1027},
    {u"Czech", u"cs-cz", 1029},
    {u"Danish", u"da-dk", 1030},
    {u"German", u"de-de", 1031},
    {u"Greek", u"el-gr", 1032},
    {u"Spanish (Traditional Sort)", u"es-es_tradnl", 1034},
    {u"Finnish", u"fi-fl", 1035},
    {u"French", u"fr-fr", 1036},
    {u"Hungarian", u"hu-hu", 1038},
    {u"Italian", u"it-it", 1040},
    {u"Japanese", u"ja-jp", 1041},
    {u"Korean", u"ko-kr", 1042},
    {u"Dutch", u"nl-nl", 1043},
    {u"Norwegian (Bokmal)", u"nb-no", 1044},
    {u"Polish", u"pl-pl", 1045},
    {u"Portuguese (Brazil)", u"pt-br", 1046},
    {u"Romanian", u"ro-ro", 1048},
    {u"Russian", u"ru-ru", 1049},
    {u"Slovak", u"sk-sk", 1051},
    {u"Swedish", u"sv-se", 1053},
    {u"Turkish", u"tr-tr", 1055},
    {u"Chinese (PRC)", u"zh-cn", 2052},
    {u"English (United Kingdom)", u"en-gb", 2057},
    {u"Portuguese (Portugal)", u"pt-pt", 2070},
    {u"Spanish (International Sort)", u"es-es", 3082},
};

constexpr int kPrimaryLanguageMask = 0x3ff;

} // namespace

int LocaleID::GetLocaleIDCount()
{
    return int(std::size(kLocales));
}

const LocaleID *LocaleID::GetLocaleIDByIndex(int index)
{
    if (index < 0 || index >= GetLocaleIDCount())
        return nullptr;
    return &kLocales[index];
}

// Tries an exact id, then the same low 10 bits, then the first entry, so the result is never null.
// For example, 2055 is not listed, but 2055 & 0x3ff is 7, as is 1031 & 0x3ff, so German is
// returned.
const LocaleID *LocaleID::GetLocaleIDByLCID(int lcid)
{
    for (const LocaleID &entry : kLocales) {
        if (entry.GetLCID() == lcid)
            return &entry;
    }
    for (const LocaleID &entry : kLocales) {
        if ((entry.GetLCID() & kPrimaryLanguageMask) == (lcid & kPrimaryLanguageMask))
            return &entry;
    }
    return &kLocales[0];
}

} // namespace tavra
