#pragma once
// The user's interface language as the code movies are loaded with ("de-de"):
// from the environment's locale (LC_ALL, LC_MESSAGES, LANG), matched against the
// engine's languages, else the first of the same language, else "en-us".
#include "foundation/BString.h"

namespace Trelin {

class UserLocale {
public:
    static Bstrlib::BString Code();
    // The same for a given locale name ("de_DE.UTF-8", "fr", "C").
    static Bstrlib::BString CodeFor(const char *name);
};

} // namespace Trelin
