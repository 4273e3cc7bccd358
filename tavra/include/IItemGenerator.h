#pragma once
// The random-access generator of a ListView: realises and lets go of items by
// position, keeps the selection, and raises its item events to scripts.
#include "foundation/Event.h"
#include "foundation/SwigScriptObject.h"
#include "tavra/include/IGenerator.h"
#include "tavra/include/TavraExport.h"

namespace tavra {

class Asset;
class IListItem;
class IRealizedItemVisitor;

class TAVRA_API IItemGenerator : public IGenerator {
public:
    ~IItemGenerator() override = default;

    // Each position of the range in order.
    virtual void RealizeItems(int start, int count) = 0;
    // created (when given) tells whether this call made or recycled the item.
    virtual IListItem *RealizeItem(int index, bool *created = nullptr) = 0;
    virtual void VirtualizeItem(int index) = 0;
    // The realised item at the position or null.
    virtual IListItem *GetItem(int index) = 0;
    virtual void Reset() = 0;
    // Every realised position not above (resp. not below) the index.
    virtual void VirtualizeItemsUpTo(int index) = 0;
    virtual void VirtualizeItemsFrom(int index) = 0;
    virtual void SelectIndex(int index) = 0;
    virtual bool SelectObject(Asset *asset) = 0;
    virtual int GetSelectedIndex() = 0;
    // The position of the realised item that contains the asset; -1 for none.
    virtual int GetIndexForItem(Asset *asset) = 0;
    virtual IListItem *GetChildNodeFromObject(Asset *asset) = 0;
    virtual bool GetRecycleItems() = 0;
    virtual void SetRecycleItems(bool recycle) = 0;
    virtual void ForEachRealizedItem(IRealizedItemVisitor *visitor, void *user) = 0;
    virtual void ForEachRealizedItemReverse(IRealizedItemVisitor *visitor, void *user) = 0;
    virtual lodrin::SwigScriptObject CreateScriptObject() = 0;
    virtual lodrin::detail::ILuaEvent &GetItemCreated() = 0;
    virtual lodrin::detail::ILuaEvent &GetItemDestroyed() = 0;
    virtual lodrin::detail::ILuaEvent &GetHeadItemCreated() = 0;
    virtual lodrin::detail::ILuaEvent &GetHeadItemDestroyed() = 0;
    virtual lodrin::detail::ILuaEvent &GetTailItemCreated() = 0;
    virtual lodrin::detail::ILuaEvent &GetTailItemDestroyed() = 0;

    lodrin::detail::ILuaEvent &GetSelectedIndexChanged() noexcept { return SelectedIndexChanged; }

    // (previous index, new index); -1 is no selection.
    lodrin::event<void(int, int)> SelectedIndexChanged;

    static void *s_pvSwigType;
};

} // namespace tavra
