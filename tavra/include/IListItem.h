#pragma once
// What list views, layouts and generators see of a list item: a selection state
// and the events that tell scripts about its changes. Every list item is also a
// scene node, reached through GetNode.
#include "foundation/Event.h"
#include "tavra/include/TavraExport.h"

namespace tavra {

class Node;
class IListItem;

} // namespace tavra

extern template class TAVRA_API lodrin::event<void(tavra::IListItem *)>;

namespace tavra {

class TAVRA_API IListItem {
public:
    // Handlers get the item.
    using ItemEvent = lodrin::event<void(IListItem *)>;

    IListItem();
    // The events carry clones of the source's handlers.
    IListItem(const IListItem &other);
    IListItem &operator=(const IListItem &) = delete;
    virtual ~IListItem();

    virtual bool GetSelected() const = 0;
    virtual void SetSelected(bool value) = 0;
    // The item's scene node; the same object.
    virtual Node *GetNode() = 0;

    lodrin::detail::ILuaEvent &GetOnSelected() noexcept { return OnSelected; }
    lodrin::detail::ILuaEvent &GetOnDeselected() noexcept { return OnDeselected; }

    ItemEvent OnSelected;
    ItemEvent OnDeselected;

    static void *s_pvSwigType;
};

} // namespace tavra
