#pragma once
// Storage for list items of one size. A fling through a long sequential list makes
// rows by the dozen every frame and keeps them until the list is still, so a heap
// block for each would be taken every frame. Items come instead from slabs that
// grow with the number held (up to a cap), and a slab goes back to the heap as soon
// as the last item in it has gone. Safe to use from any thread.
#include <cstddef>
#include <mutex>

namespace tavra {

class ListItemPool {
public:
    // Items of exactly `itemBytes`; other sizes are not this pool's.
    explicit ListItemPool(std::size_t itemBytes);
    ~ListItemPool();
    ListItemPool(const ListItemPool &) = delete;
    ListItemPool &operator=(const ListItemPool &) = delete;

    std::size_t GetItemBytes() const noexcept { return m_itemBytes; }
    // Null when the heap has no room for a new slab.
    void *Allocate() noexcept;
    // p came from Allocate of this pool.
    void Free(void *p) noexcept;

    // Slabs held, and items in them (tests and diagnostics).
    std::size_t GetSlabCount() const;
    std::size_t GetItemCount() const;

private:
    struct Slab;

    Slab *NewSlab() noexcept;
    void LinkRoom(Slab *slab) noexcept;
    void UnlinkRoom(Slab *slab) noexcept;

    const std::size_t m_itemBytes;
    const std::size_t m_stride; // an item and the word before it that names its slab
    mutable std::mutex m_lock;
    Slab *m_room = nullptr; // slabs with a free place
    std::size_t m_slabs = 0;
    std::size_t m_places = 0; // in all slabs held
    std::size_t m_items = 0;
};

} // namespace tavra
