// Script class "Asset": the root of the tree's script faces. Values of every
// asset class convert to it, so these members reach all of them.
#include "foundation/LuaObjectRef.h"
#include "foundation/LuaStateRecord.h"
#include "foundation/SwigBinding.h"
#include "tavra/include/Asset.h"
#include "tavra/include/INamespace.h"
#include "tavra/include/Movie.h"
#include "tavra/include/MovieClip.h"
#include "tavra/swig/tavraluabindings.h"

namespace {

using namespace lodrin::swig;
using tavra::Asset;

// Getter behind the read-only "Type" attribute. A null type name is pushed as an empty string, so
// the script gets a string either way.
int TypeName(lua_State *L)
{
    return Guard(L, [L]() -> int {
        const char16_t *name = SelfArg<Asset>(L)->GetTypeName();
        platform::script::PushString(L, std::u16string_view(name ? name : u""));
        return 1;
    });
}

// An empty name is passed as a literal empty string, so the asset's own TypeOf gets a valid
// pointer without relying on what BString's conversion yields for an empty value.
bool TypeOf(Asset &asset, const Bstrlib::BString &name)
{
    return asset.TypeOf(name.view().empty() ? u"" : static_cast<const char16_t *>(name));
}

// The tag lives in the state that set it; another state reads nil rather than a
// stranger's registry slot.
int GetTag(lua_State *L)
{
    return Guard(L, [L]() -> int {
        const lodrin::LuaObjectRef tag = SelfArg<Asset>(L)->GetTag();
        lodrin::LuaStateRecord *record = lodrin::GetLuaStateRecord(L);
        // A script may call from a coroutine, whose lua_State differs from the main one. The
        // holder's state is therefore compared with the recorded main state, and L itself stands
        // in when there is no record.
        lua_State *main = record && record->state ? record->state : L;
        const lodrin::LuaObjectHolder *holder = tag.GetHolder();
        // The reference number means something only in the registry of the state that issued it,
        // so it is looked up only after the states match. Either branch pushes exactly one value,
        // which the return count of 1 depends on.
        if (holder && holder->state == main)
            lua_rawgeti(L, LUA_REGISTRYINDEX, holder->reference);
        else
            lua_pushnil(L);
        return 1;
    });
}

// Takes the reference by value and moves it on, so the asset receives this one rather than a
// further copy. It serves both the SetTag method and the Tag attribute.
void SetTag(Asset &asset, lodrin::LuaObjectRef tag)
{
    asset.SetTag(std::move(tag));
}

// Constructing this static object ties the class to the engine module; nothing else in the file
// uses it. Most attributes reuse the wrappers of the matching methods, so both spellings behave
// alike and should change together. A nullptr in the second place marks an attribute without a
// setter. TypeName and GetTag work on the Lua stack themselves and are listed by address, while
// TypeOf and SetTag are ordinary functions that need the Function wrapper.
const ClassBinding<Asset> s_asset(tavra::swig::EngineModule(), {
    .name = "Asset",
    .pretty = "tavra::Asset *",
    .constructor = Constructor<Asset>,
    .destructor = DeleteObject<Asset>,
    .methods = {
        {"Attach", Method<&Asset::Attach>},
        {"Detach", Method<&Asset::Detach>},
        {"GetMovie", Method<&Asset::GetMovie>},
        {"GetMovieClip", Method<&Asset::GetMovieClip>},
        {"TypeOf", Function<&TypeOf>},
        {"GetVisible", Method<&Asset::GetVisible>},
        {"SetVisible", Method<&Asset::SetVisible>},
        {"GetNamespace", Method<&Asset::GetNamespace>},
        {"GetInFrame", Method<&Asset::GetInFrame>},
        {"SetInFrame", Method<&Asset::SetInFrame>},
        {"GetDuration", Method<&Asset::GetDuration>},
        {"SetDuration", Method<&Asset::SetDuration>},
        {"GetParent", Method<&Asset::GetParent>},
        {"GetMouseX", Method<&Asset::GetMouseX>},
        {"GetMouseY", Method<&Asset::GetMouseY>},
        {"GetInstanceName", Method<&Asset::GetInstanceName>},
        {"GetTag", &GetTag},
        {"SetTag", Function<&SetTag>},
    },
    .attributes = {
        {"Type", &TypeName, nullptr},
        {"_visible", Method<&Asset::GetVisible>, Method<&Asset::SetVisible>},
        {"Namespace", Method<&Asset::GetNamespace>, nullptr},
        {"InFrame", Method<&Asset::GetInFrame>, Method<&Asset::SetInFrame>},
        {"Duration", Method<&Asset::GetDuration>, Method<&Asset::SetDuration>},
        {"_parent", Method<&Asset::GetParent>, nullptr},
        {"_xmouse", Method<&Asset::GetMouseX>, nullptr},
        {"_ymouse", Method<&Asset::GetMouseY>, nullptr},
        {"InstanceName", Method<&Asset::GetInstanceName>, nullptr},
        {"Tag", &GetTag, Function<&SetTag>},
        {"onLoad", Method<&Asset::GetOnLoad_Script>, nullptr},
        {"onUpdate", Method<&Asset::GetOnUpdate>, nullptr},
        {"onUnload", Method<&Asset::GetOnUnload_Script>, nullptr},
        {"onDetached", Method<&Asset::GetOnDetached_Script>, nullptr},
    },
    .bases = {},
    .scriptType = &Asset::s_pvSwigType,
});

} // namespace
