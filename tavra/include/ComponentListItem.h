#pragma once
// The engine's list item: a component that plays a library character as its
// content and can be selected. Generators create, select, recycle and destroy
// it; the list view hosts it while it is realised.
#include "tavra/include/Component.h"
#include "tavra/include/IListItem.h"
#include "tavra/include/TavraExport.h"

#include <cstddef>
#include <new>

namespace tavra {

class TAVRA_API ComponentListItem : public Component, public IListItem {
public:
    ComponentListItem();
    // The component part as Component's copy, cloned event handlers, the same selection.
    ComponentListItem(const ComponentListItem &other);
    ~ComponentListItem() override;

    bool GetSelected() const override { return m_selected; }
    // Fires OnSelected or OnDeselected on a real change only.
    void SetSelected(bool value) override;
    Node *GetNode() override { return this; }

    // Items of this very class come from a pool of list items (see ListItemPool);
    // a derived class of another size gets its own heap block as usual.
    static void *operator new(std::size_t bytes);
    static void *operator new(std::size_t bytes, const std::nothrow_t &) noexcept;
    static void operator delete(void *p, std::size_t bytes) noexcept;

    static void *s_pvSwigType;

protected:
    lodrin::SwigScriptObject CreateScriptObject() override;

private:
    bool m_selected = false;
};

} // namespace tavra
