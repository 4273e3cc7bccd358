// Script types "Component" and "ComponentClip". Both belong to the scene tree:
// scripts never create or own them. A component clip has only the clip's methods.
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

const ClassBinding<Component> s_component(tavra::swig::EngineModule(), {
    .name = "Component",
    .pretty = "tavra::Component *",
    .constructor = nullptr,
    .destructor = nullptr,
    .methods = {
        {"GetComponentClip", Method<&Component::GetComponentClipLUA>},
        {"SetComponentClipCharacter", Method<static_cast<SetByName>(&Component::SetComponentClipCharacter)>},
        {"Play", Method<&Component::Play>},
        {"Stop", Method<&Component::Stop>},
    },
    .attributes = {},
    .bases = {Base<Component, Node>("tavra::Node *")},
    .scriptType = &Component::s_pvSwigType,
});

const ClassBinding<ComponentClip> s_componentClip(tavra::swig::EngineModule(), {
    .name = "ComponentClip",
    .pretty = "tavra::ComponentClip *",
    .constructor = nullptr,
    .destructor = nullptr,
    .methods = {},
    .attributes = {},
    .bases = {Base<ComponentClip, MovieClip>("tavra::MovieClip *")},
    .scriptType = &ComponentClip::s_pvSwigType,
});

} // namespace
