/*
 * Fills a table of ICU function pointers from two shared libraries, picked by the ICU version of
 * the headers in use. The first Get does the loading and later calls return the same table.
 */
#include "platform/text/IcuLibrary.h"

#include "platform/library/SystemLibrary.h"

#include <unicode/uversion.h>

#include <string>

namespace platform::text {

namespace {

IcuLibrary LoadIcu()
{
    // The functions carry the version they were built for, as the headers rename them.
    const std::string suffix = "_" U_ICU_VERSION_SHORT;
    const library::SystemLibrary common("libicuuc.so." U_ICU_VERSION_SHORT, "text collation");
    const library::SystemLibrary international("libicui18n.so." U_ICU_VERSION_SHORT, "text collation");
    IcuLibrary icu{};
// The list that declares the members also drives the binding, so a name added there is bound here
// too.
#define TRELIN_ICU_BIND_I18N(name) international.Bind((std::string(#name) + suffix).c_str(), icu.name);
#define TRELIN_ICU_BIND_UC(name) common.Bind((std::string(#name) + suffix).c_str(), icu.name);
    TRELIN_ICU_I18N_FUNCTIONS(TRELIN_ICU_BIND_I18N)
    TRELIN_ICU_UC_FUNCTIONS(TRELIN_ICU_BIND_UC)
#undef TRELIN_ICU_BIND_I18N
#undef TRELIN_ICU_BIND_UC
    return icu;
}

} // namespace

const IcuLibrary &IcuLibrary::Get()
{
    static const IcuLibrary library = LoadIcu();
    return library;
}

} // namespace platform::text
