/*
 * Adds a selected state with change events to a component, and takes the memory of its items from
 * a shared pool of equal-sized blocks. The allocation operators ask Pool by size and use the
 * global heap when it answers null.
 */
#include "tavra/include/ComponentListItem.h"

#include "tavra/src/ListItemPool.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVRA_ITEMS_ON_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TAVRA_ITEMS_ON_HEAP 1
#endif

namespace tavra {

namespace {

// Never destroyed: items may outlive every static. The address sanitizer sees
// each item as a block of its own, so that a use after free is still caught.
ListItemPool *Pool(std::size_t bytes)
{
#ifdef TAVRA_ITEMS_ON_HEAP
    (void)bytes;
    return nullptr;
#else
    static ListItemPool *const pool = new ListItemPool(sizeof(ComponentListItem));
    // A derived class inherits these operators but may be larger than a pool block; its size then
    // differs and it goes to the heap.
    return bytes == pool->GetItemBytes() ? pool : nullptr;
#endif
}

} // namespace

void *ComponentListItem::operator new(std::size_t bytes)
{
    if (ListItemPool *pool = Pool(bytes)) {
        if (void *p = pool->Allocate())
            return p;
        throw std::bad_alloc();
    }
    return ::operator new(bytes);
}

void *ComponentListItem::operator new(std::size_t bytes, const std::nothrow_t &) noexcept
{
    if (ListItemPool *pool = Pool(bytes))
        return pool->Allocate();
    return ::operator new(bytes, std::nothrow);
}

// The size alone picks pool or heap, so it must equal the one used at allocation.
void ComponentListItem::operator delete(void *p, std::size_t bytes) noexcept
{
    if (ListItemPool *pool = Pool(bytes))
        pool->Free(p);
    else
        ::operator delete(p);
}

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
    // Stored before the event fires, so a handler that reads the state sees the new value.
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
