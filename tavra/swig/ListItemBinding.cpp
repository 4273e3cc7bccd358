// Script classes "IListItem" (selection state and its two events) and
// "ComponentListItem" (the engine's list item, also a component).
#include "foundation/SwigBinding.h"
#include "tavra/include/Component.h"
#include "tavra/include/ComponentListItem.h"
#include "tavra/include/IListItem.h"
#include "tavra/include/Node.h"
#include "tavra/swig/tavraluabindings.h"

namespace {

using namespace lodrin::swig;
using tavra::Component;
using tavra::ComponentListItem;
using tavra::IListItem;
using tavra::Node;

// Every list item is one scene node, reached through the item itself.
void *ItemNode(void *item)
{
    return static_cast<IListItem *>(item)->GetNode();
}

// The tables read as tables.
// clang-format off
const ClassBinding<IListItem> s_listItem(tavra::swig::EngineModule(), {
    .name = "IListItem",
    .pretty = "tavra::IListItem *",
    .destructor = DeleteObject<IListItem>,
    .methods = {
        {"GetOnSelected", Query<&IListItem::GetOnSelected>},
        {"GetOnDeselected", Query<&IListItem::GetOnDeselected>},
        {"GetSelected", Method<&IListItem::GetSelected>},
    },
    .attributes = {
        {"OnSelected", Method<&IListItem::GetOnSelected>, nullptr},
        {"OnDeselected", Method<&IListItem::GetOnDeselected>, nullptr},
        {"Selected", Method<&IListItem::GetSelected>, nullptr},
    },
    .bases = {BaseEntry{"tavra::Node *", &Type<Node>::descriptor, &ItemNode}},
    .scriptType = &IListItem::s_pvSwigType,
});

const ClassBinding<ComponentListItem> s_componentListItem(tavra::swig::EngineModule(), {
    .name = "ComponentListItem",
    .pretty = "tavra::ComponentListItem *",
    .constructor = Constructor<ComponentListItem>,
    .destructor = DeleteObject<ComponentListItem>,
    .methods = {},
    .attributes = {},
    .bases = {Base<ComponentListItem, Component>("tavra::Component *"),
              Base<ComponentListItem, IListItem>("tavra::IListItem *")},
    .scriptType = &ComponentListItem::s_pvSwigType,
});

// clang-format on
} // namespace
