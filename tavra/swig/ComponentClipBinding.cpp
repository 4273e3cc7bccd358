// Script types "Component" and "ComponentClip": nodes that host a library
// character's clip, and those clips. A component clip has only the clip's members.
#include "foundation/SwigBinding.h"
#include "tavra/include/Component.h"
#include "tavra/include/ComponentClip.h"
#include "tavra/swig/tavraluabindings.h"

namespace {

using namespace lodrin::swig;
using tavra::Component;
using tavra::ComponentClip;
using tavra::MovieClip;
using tavra::Node;

using SetByName = bool (Component::*)(const Bstrlib::BString &);
using SetInLibrary = bool (Component::*)(const Bstrlib::BString &, const Bstrlib::BString &);

// A clip made by a script belongs to no character's movie until a component hosts one.
ComponentClip *NewComponentClip()
{
    return new (std::nothrow) ComponentClip(nullptr, false, false);
}

// An unbound component has no clip: play and stop do nothing, the clip is nil.
void Play(Component &component)
{
    if (component.IsCharacterBound())
        component.Play();
}

void Stop(Component &component)
{
    if (component.IsCharacterBound())
        component.Stop();
}

lodrin::SwigScriptObject GetComponentClip(Component &component)
{
    return component.IsCharacterBound() ? component.GetComponentClipLUA() : lodrin::SwigScriptObject();
}

int ConstructComponentClip(lua_State *L)
{
    return Guard(L, [L]() -> int {
        PushObject(L, NewComponentClip(), Type<ComponentClip>::descriptor, true);
        return 1;
    });
}

const ClassBinding<Component> s_component(tavra::swig::EngineModule(), {
    .name = "Component",
    .pretty = "tavra::Component *",
    .constructor = Constructor<Component>,
    .destructor = DeleteObject<Component>,
    .methods = {
        {"play", Function<&Play>},
        {"stop", Function<&Stop>},
        {"GetComponentClip", Function<&GetComponentClip>},
        {"SetComponentClipCharacter", Overloads<"Component_SetComponentClipCharacter",
                                                Over<static_cast<SetByName>(&Component::SetComponentClipCharacter)>,
                                                Over<static_cast<SetInLibrary>(&Component::SetComponentClipCharacter)>>},
    },
    .attributes = {},
    .bases = {Base<Component, Node>("tavra::Node *")},
    .scriptType = &Component::s_pvSwigType,
});

const ClassBinding<ComponentClip> s_componentClip(tavra::swig::EngineModule(), {
    .name = "ComponentClip",
    .pretty = "tavra::ComponentClip *",
    .constructor = &ConstructComponentClip,
    .destructor = DeleteObject<ComponentClip>,
    .methods = {},
    .attributes = {},
    .bases = {Base<ComponentClip, MovieClip>("tavra::MovieClip *")},
    .scriptType = &ComponentClip::s_pvSwigType,
});

} // namespace
