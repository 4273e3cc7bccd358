#include "tavra/include/ComponentListItem.h"

namespace tavra {

void *ComponentListItem::s_pvSwigType = nullptr;

ComponentListItem::ComponentListItem() = default;

ComponentListItem::ComponentListItem(const ComponentListItem &other)
    : Component(other), IListItem(other), m_selected(other.m_selected)
{
}

ComponentListItem::~ComponentListItem() = default;

void ComponentListItem::SetSelected(bool value)
{
    if (value == m_selected)
        return;
    m_selected = value;
    if (value)
        OnSelected.invoke(this);
    else
        OnDeselected.invoke(this);
}

lodrin::SwigScriptObject ComponentListItem::CreateScriptObject()
{
    return {s_pvSwigType, this, 0};
}

} // namespace tavra
