/*
 * The copy constructor carries over just the two events; whatever else an item holds starts from
 * its defaults.
 */
#include "tavra/include/IListItem.h"

#include "tavra/include/ListEvents.h"

namespace tavra {

void *IListItem::s_pvSwigType = nullptr;

IListItem::IListItem() = default;

IListItem::IListItem(const IListItem &other) : OnSelected(other.OnSelected), OnDeselected(other.OnDeselected) {}

IListItem::~IListItem() = default;

} // namespace tavra
