// Script class "Locale": the clip's table of user-visible texts, published to
// every script state as the global "Locale". Scripts never own a locale.
#include "foundation/SwigBinding.h"
#include "tavra/include/Language.h"
#include "tavra/include/Locale.h"
#include "tavra/swig/tavraluabindings.h"

#include <memory>
#include <string>

namespace {

using namespace lodrin::swig;
using tavra::Language;
using tavra::Locale;

// nil hands on no text, so the locale falls back to the movie file's own name.
int GetLanguagePath(lua_State *L)
{
    return Guard(L, [L]() -> int {
        Locale *self = SelfArg<Locale>(L);
        std::u16string name;
        const bool given = platform::script::ToString16(L, 2, name);
        PushResult(L, self->GetLanguagePath(given ? name.c_str() : nullptr));
        return 1;
    });
}

// The locale keeps only a weak link; nil links nothing.
int Link(lua_State *L)
{
    return Guard(L, [L]() -> int {
        Locale *self = SelfArg<Locale>(L);
        auto *holder = ObjectArg<std::shared_ptr<Language>>(L, 2);
        const std::shared_ptr<Language> language = holder ? *holder : nullptr;
        lua_pushboolean(L, self->Link(language));
        return 1;
    });
}

const ClassBinding<Locale> s_locale(tavra::swig::EngineModule(), {
    .name = "Locale",
    .pretty = "tavra::Locale *",
    .constructor = nullptr,
    .destructor = DeleteObject<Locale>,
    .methods = {
        {"GetString", Method<&Locale::GetString>},
        {"GetLanguagePath", GetLanguagePath},
        {"Link", Link},
    },
    .attributes = {},
    .bases = {},
    .scriptType = &Locale::s_pvSwigType,
});

} // namespace
