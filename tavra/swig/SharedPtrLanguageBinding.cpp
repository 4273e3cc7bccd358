// Script class "shared_ptrLanguage" and the global "Language_Create": how scripts
// load a language file and hold it alive. Each script value holds one use.
#include "foundation/SwigBinding.h"
#include "tavra/include/Language.h"
#include "tavra/swig/tavraluabindings.h"

#include <memory>
#include <string>

namespace {

using namespace lodrin::swig;
using tavra::Language;
using LanguagePtr = std::shared_ptr<Language>;

void PushOwned(lua_State *L, LanguagePtr language)
{
    PushObject(L, new (std::nothrow) LanguagePtr(std::move(language)), Type<LanguagePtr>::descriptor, true);
}

// A nil path gives an empty pointer (the engine reports the missing path).
void CreateFromPath(lua_State *L, int idx)
{
    std::u16string path;
    const bool given = platform::script::ToString16(L, idx, path);
    PushOwned(L, Language::Create(given ? path.c_str() : nullptr));
}

int LanguageCreate(lua_State *L)
{
    return Guard(L, [L]() -> int {
        CreateFromPath(L, 1);
        return 1;
    });
}

// The receiver plays no part.
int Create(lua_State *L)
{
    return Guard(L, [L]() -> int {
        CreateFromPath(L, 2);
        return 1;
    });
}

// Every Language value a script can hold is borrowed from a shared pointer (the
// one __deref__ was called on, which the value keeps alive). A second owner made
// from the bare object would destroy it twice, so the new pointer shares that
// ownership instead; a language of unknown ownership is refused.
bool ShareOwner(lua_State *L, int idx, LanguagePtr &out)
{
    const Value *value = ToValue(L, idx);
    if (!value || !value->ownerValue)
        return false;
    auto *owner = static_cast<const Value *>(value->ownerValue);
    if (owner->tag != kValueTag || owner->type != Type<LanguagePtr>::descriptor || !owner->object)
        return false;
    const LanguagePtr &holder = *static_cast<const LanguagePtr *>(owner->object);
    if (holder.get() != value->object)
        return false;
    out = holder;
    return true;
}

int New(lua_State *L)
{
    return Guard(L, [L]() -> int {
        const int count = lua_gettop(L);
        if (count == 0) {
            PushOwned(L, nullptr);
            return 1;
        }
        if (count > 1)
            RaiseNoMatch(L, "new_shared_ptrLanguage");
        void *language = nullptr;
        if ((lua_isnil(L, 1) || lua_isuserdata(L, 1)) && ConvertPointer(L, 1, &language, Type<Language>::descriptor)) {
            LanguagePtr shared;
            if (language && !ShareOwner(L, 1, shared))
                RaiseInvalidArgument(L, 1);
            PushOwned(L, std::move(shared));
            return 1;
        }
        auto *other = ObjectArg<LanguagePtr>(L, 1);
        if (!other)
            RaiseInvalidArgument(L, 1);
        PushOwned(L, *other);
        return 1;
    });
}

// Borrowed, but the value keeps its pointer (and so the language) alive.
int Deref(lua_State *L)
{
    return Guard(L, [L]() -> int {
        LanguagePtr *self = SelfArg<LanguagePtr>(L);
        PushDependent(L, self->get(), Type<Language>::descriptor, 1);
        return 1;
    });
}

const ClassBinding<LanguagePtr> s_sharedPtrLanguage(tavra::swig::EngineModule(), {
    .name = "shared_ptrLanguage",
    .pretty = "boost::shared_ptr<tavra::Language> *",
    .constructor = New,
    .destructor = DeleteObject<LanguagePtr>,
    .methods = {
        {"__deref__", Deref},
        {"Create", Create},
    },
    .attributes = {},
    .bases = {},
    .scriptType = nullptr,
});

const FunctionBinding s_create(tavra::swig::EngineModule(), "Language_Create", LanguageCreate);

} // namespace
