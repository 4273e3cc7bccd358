#include "tavra/src/ListItemPool.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace tavra {

namespace {

constexpr std::size_t kAlign = alignof(std::max_align_t);
constexpr std::size_t kPrefix = kAlign; // holds the item's slab, keeps the item aligned
constexpr std::size_t kFirstPlaces = 32;
// About a megabyte of items a slab: a run through 100,000 rows takes a block every
// thousand rows or so, and a slab kept by one remaining row holds no more than that.
constexpr std::size_t kSlabBytesCap = std::size_t(1) << 20;

std::size_t RoundUp(std::size_t bytes) { return (bytes + kAlign - 1) / kAlign * kAlign; }

} // namespace

struct alignas(kAlign) ListItemPool::Slab {
    Slab *prev = nullptr; // in the list of slabs with room
    Slab *next = nullptr;
    bool inRoom = false;
    std::size_t places = 0;
    std::size_t used = 0; // places handed out at least once, from the start
    std::size_t items = 0;
    unsigned char *free = nullptr; // a place given back; its item's first word names the next

    unsigned char *Place(std::size_t index, std::size_t stride)
    {
        return reinterpret_cast<unsigned char *>(this + 1) + index * stride;
    }
};

ListItemPool::ListItemPool(std::size_t itemBytes) : m_itemBytes(itemBytes), m_stride(kPrefix + RoundUp(itemBytes)) {}

ListItemPool::~ListItemPool()
{
    // Items still held at the end keep their slabs: they may yet be freed.
}

void ListItemPool::LinkRoom(Slab *slab) noexcept
{
    slab->prev = nullptr;
    slab->next = m_room;
    if (m_room)
        m_room->prev = slab;
    m_room = slab;
    slab->inRoom = true;
}

void ListItemPool::UnlinkRoom(Slab *slab) noexcept
{
    if (slab->prev)
        slab->prev->next = slab->next;
    else
        m_room = slab->next;
    if (slab->next)
        slab->next->prev = slab->prev;
    slab->prev = slab->next = nullptr;
    slab->inRoom = false;
}

ListItemPool::Slab *ListItemPool::NewSlab() noexcept
{
    // As many places as are held already, so that slabs taken over a run are few.
    const std::size_t cap = std::max<std::size_t>(1, kSlabBytesCap / m_stride);
    const std::size_t places = std::min(std::max(kFirstPlaces, m_places), std::max(cap, kFirstPlaces));
    void *memory = ::operator new(sizeof(Slab) + places * m_stride, std::nothrow);
    if (!memory)
        return nullptr;
    Slab *slab = ::new (memory) Slab;
    slab->places = places;
    ++m_slabs;
    m_places += places;
    LinkRoom(slab);
    return slab;
}

void *ListItemPool::Allocate() noexcept
{
    std::lock_guard<std::mutex> hold(m_lock);
    Slab *slab = m_room ? m_room : NewSlab();
    if (!slab)
        return nullptr;
    unsigned char *place;
    if (slab->free) {
        place = slab->free;
        slab->free = *reinterpret_cast<unsigned char **>(place + kPrefix);
    } else {
        place = slab->Place(slab->used++, m_stride);
        *reinterpret_cast<Slab **>(place) = slab;
    }
    ++slab->items;
    ++m_items;
    if (!slab->free && slab->used == slab->places)
        UnlinkRoom(slab);
    return place + kPrefix;
}

void ListItemPool::Free(void *p) noexcept
{
    if (!p)
        return;
    unsigned char *place = static_cast<unsigned char *>(p) - kPrefix;
    Slab *slab = *reinterpret_cast<Slab **>(place);
    std::lock_guard<std::mutex> hold(m_lock);
    --m_items;
    if (--slab->items == 0) {
        // Empty: back to the heap, so a pool that once held many items keeps nothing.
        if (slab->inRoom)
            UnlinkRoom(slab);
        --m_slabs;
        m_places -= slab->places;
        slab->~Slab();
        ::operator delete(slab);
        return;
    }
    *reinterpret_cast<unsigned char **>(place + kPrefix) = slab->free;
    slab->free = place;
    if (!slab->inRoom)
        LinkRoom(slab);
}

std::size_t ListItemPool::GetSlabCount() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_slabs;
}

std::size_t ListItemPool::GetItemCount() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_items;
}

} // namespace tavra
