/*
 * Works in two numberings: a position counts the optional head item, a collection index does not,
 * and HeadOffset() is the difference. RealizeItem fills m_realized and hosts the node;
 * VirtualizeItem marks a position in m_pending, and ScheduleCleanup posts CleanupSlice, which
 * takes entries out again through CleanupPosition. Both lists stay sorted by position because
 * lookups are binary searches. Added and removed elements shift both lists before listeners hear
 * of the change. Initialize must supply a host with a dispatcher for slices to run, and Reset or
 * Finalize belongs before destruction.
 */
#pragma once
// The random-access generator over a collection of T: realises items for the
// positions a layout asks for (an optional head item before the elements and
// tail item after them), keeps them while they are realised, recycles or
// destroys them in 20 ms slices on the movie's dispatcher once the list has been
// still for a while, keeps the selection, and follows every change of the
// collection before raising the same change in its own positions.
#include "foundation/CThreadDispatcher.h"
#include "foundation/Event.h"
#include "platform/clock/Clock.h"
#include "tavra/include/Asset.h"
#include "tavra/include/CollectionView.h"
#include "tavra/include/Debug.h"
#include "tavra/include/ListAssert.h"
#include "tavra/include/IItemGenerator.h"
#include "tavra/include/IItemHost.h"
#include "tavra/include/IListItem.h"
#include "tavra/include/IRealizedItemVisitor.h"
#include "tavra/include/ListEvents.h"
#include "tavra/include/Node.h"

#include <boost/intrusive_ptr.hpp>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace tavra {

// A derived class supplies CreateItem, plus HasHeadItem with CreateHeadItem or the tail pair if it
// wants those. No lock is taken here, so calls must not overlap with a slice that the dispatcher
// is running.
template <class T>
class ItemGeneratorBase : public IItemGenerator {
public:
    // Handlers get the element (null when it is missing) and the item.
    using CreatedEvent = lodrin::event<void(const T *, IListItem *)>;

    // Longest clean-up slice, in milliseconds.
    static constexpr uint32_t kSliceMilliseconds = 20;

    explicit ItemGeneratorBase(ICollection<T> *collection)
    {
        // Starting capacities, not limits; the lists grow past them.
        m_realized.reserve(32);
        m_pending.reserve(32);
        m_recycled.reserve(16);
        // The handlers are connected before the collection is set, so a change the view raises
        // from then on is followed.
        ConnectCollectionHandlers();
        m_view.SetCollection(collection);
    }

    // Owners reset or finalise first, which also cancels a posted slice.
    ~ItemGeneratorBase() override
    {
        TAVRA_ASSERT_AS(m_realized.empty(), "m_RealizedItems.empty()");
        TAVRA_ASSERT_AS(m_recycled.empty(), "m_RecycledItems.empty()");
        // The posted slice holds a plain this pointer, so it must be cancelled before the object
        // goes away.
        CancelSlice();
        // Items the owner left behind are still ours.
        for (Entry &entry : m_realized)
            DeleteItem(entry.item);
        m_realized.clear();
        for (IListItem *item : m_recycled)
            DeleteItem(item);
        m_recycled.clear();
        if (m_keptHead)
            DeleteItem(m_keptHead);
        if (m_keptTail)
            DeleteItem(m_keptTail);
        m_view.ItemsAdded.Disconnect(this, &ItemGeneratorBase::OnItemsAdded);
        m_view.ItemsRemoved.Disconnect(this, &ItemGeneratorBase::OnItemsRemoved);
        m_view.ItemsReplaced.Disconnect(this, &ItemGeneratorBase::OnItemsReplaced);
        m_view.ItemsMoved.Disconnect(this, &ItemGeneratorBase::OnItemsMoved);
        m_view.CollectionReset.Disconnect(this, &ItemGeneratorBase::OnCollectionReset);
    }

    // ---- IGenerator ----

    int GetCount() override { return m_view.GetCount() + HeadOffset() + (HasTailItem() ? 1 : 0); }

    bool GetForceImmediateCleanup() override { return m_forceImmediateCleanup; }
    void SetForceImmediateCleanup(bool force) override
    {
        // Turning this on also drains what is already pending, inside this call. Turning it off
        // leaves later VirtualizeItem calls to the delayed path.
        m_forceImmediateCleanup = force;
        if (force)
            ScheduleCleanup();
    }
    // A count rather than a flag, so holds can nest: two calls here need two of
    // HintEnableVirtualization. The hold gives way once more than m_maximumItemsPendingCleanup
    // positions are waiting.
    void HintDelayVirtualization() override { ++m_hintDelayVirtualization; }
    void HintEnableVirtualization() override
    {
        TAVRA_ASSERT_AS(m_hintDelayVirtualization > 0, "m_HintDelayVirtualization > 0");
        if (m_hintDelayVirtualization <= 0)
            return;
        if (--m_hintDelayVirtualization == 0)
            ScheduleCleanup();
    }
    int GetMaximumItemsPendingCleanup() override { return m_maximumItemsPendingCleanup; }
    void SetMaximumItemsPendingCleanup(int count) override { m_maximumItemsPendingCleanup = count; }
    int GetCleanupIdleDelay() override { return m_cleanupIdleDelay; }
    void SetCleanupIdleDelay(int milliseconds) override { m_cleanupIdleDelay = milliseconds; }
    bool IsInitialized() override { return m_initialized; }

    void Initialize(IItemHost *host, Platform *platform, Library *library) override
    {
        TAVRA_ASSERT_AS(!m_initialized, "!m_Initialized");
        // A second Initialize first tears down the old state, so items are unhosted from the host
        // they were given to.
        if (m_initialized)
            Finalize();
        TAVRA_ASSERT_AS(host != nullptr, "pHost != NULL");
        TAVRA_ASSERT_AS(platform != nullptr, "pPlatform != NULL");
        TAVRA_ASSERT_AS(library != nullptr, "pLibrary != NULL");
        m_host = host;
        m_platform = platform;
        m_library = library;
        CThreadDispatcher *dispatcher = host ? host->GetDispatcher() : nullptr;
        m_dispatcher = dispatcher;
        // The 64-bit id leaves room for -1, meaning no dispatcher, beside the full uint32_t range.
        // Without a dispatcher, virtualised positions stay pending unless clean-up is immediate.
        m_dispatchId = dispatcher ? static_cast<int64_t>(dispatcher->NewDispatchId()) : -1;
        m_initialized = true;
    }

    void Finalize() override
    {
        TAVRA_ASSERT_AS(m_initialized, "m_Initialized");
        // Reset needs the host to unhost nodes and the dispatcher to cancel a slice, so it runs
        // before those pointers are cleared. The collection and the recycling and clean-up
        // settings survive.
        Reset();
        m_host = nullptr;
        m_platform = nullptr;
        m_library = nullptr;
        m_dispatcher = nullptr;
        m_initialized = false;
    }

    // ---- IItemGenerator ----

    void RealizeItems(int start, int count) override
    {
        for (int i = start; i < start + count; ++i)
            RealizeItem(i, nullptr);
    }

    // Returns the existing item or brings one in, from the pool or newly made. Null comes back for
    // an index out of range or when no item could be made; in the second case nothing is recorded
    // or hosted. The flag created is true just when an entry was added, which includes a recycled
    // item.
    IListItem *RealizeItem(int index, bool *created = nullptr) override
    {
        TAVRA_ASSERT_AS(index >= 0 && index < GetCount(), "Index >= 0 && Index < GetCount()");
        if (created)
            *created = false;
        if (index < 0 || index >= GetCount())
            return nullptr;
        // A position asked for again is wanted, so its clean-up mark goes first; otherwise a later
        // slice would remove an item the layout is using.
        RemovePending(index);
        if (Entry *entry = FindEntry(index))
            return entry->item;

        Kind kind = Kind::Element;
        IListItem *item = nullptr;
        const T *element = nullptr;
        // With a head, a tail and 3 elements GetCount() is 5: position 0 is the head, 4 the tail,
        // and positions 1 to 3 read elements 0 to 2.
        if (index == 0 && HasHeadItem()) {
            kind = Kind::Head;
            item = AcquireHeadItem();
        } else if (index == GetCount() - 1 && HasTailItem()) {
            kind = Kind::Tail;
            item = AcquireTailItem();
        } else {
            element = m_view.GetData(index - HeadOffset());
            // A recycled item comes back without CreateItem and may still show its former element.
            // The creation event below is raised for it too, and that is where handlers can fill
            // it with the new one.
            if (m_recycleItems && !m_recycled.empty()) {
                item = m_recycled.back();
                m_recycled.pop_back();
            } else {
                item = CreateItem(element);
            }
        }
        TAVRA_ASSERT_AS(item != nullptr, "Item != NULL");
        if (!item)
            return nullptr;
        Node *node = item->GetNode();
        // The entry goes in before hosting and before the events, so a handler that calls GetItem
        // or GetIndexForItem already finds the item.
        InsertEntry({index, item, node, kind});
        if (m_host)
            m_host->HostItem(node);
        if (kind == Kind::Head)
            HeadItemCreated.invoke(item);
        else if (kind == Kind::Tail)
            TailItemCreated.invoke(item);
        else
            FireItemCreated(element, item);
        if (created)
            *created = true;
        // The selected index outlives its item. When the selected position is realised again, the
        // new item takes over the mark here, without a SelectedIndexChanged event.
        if (index == m_selectedIndex && m_selectedItem != item) {
            if (m_selectedItem)
                m_selectedItem->SetSelected(false);
            m_selectedItem = item;
            item->SetSelected(true);
        }
        return item;
    }

    void VirtualizeItem(int index) override
    {
        // In immediate mode the position skips the queue and is cleaned up before the call
        // returns.
        if (m_forceImmediateCleanup) {
            CleanupPosition(index);
            return;
        }
        auto at = std::lower_bound(m_pending.begin(), m_pending.end(), index);
        // Inserting at the lower bound keeps the list sorted, and a position marked twice is held
        // once.
        if (at == m_pending.end() || *at != index)
            m_pending.insert(at, index);
        // Restarts the idle period that CleanupSlice waits for, even if the position was already
        // marked.
        m_lastVirtualization = platform::clock::TickCount();
        ScheduleCleanup();
    }

    IListItem *GetItem(int index) override
    {
        TAVRA_ASSERT_AS(index >= 0 && index < GetCount(), "Index >= 0 && Index < GetCount()");
        Entry *entry = FindEntry(index);
        return entry ? entry->item : nullptr;
    }

    // Destroys the realised, kept and pooled items and clears the selection, but leaves the
    // collection and the host in place. It raises the destroyed events, but no CollectionReset;
    // OnCollectionReset adds that.
    void Reset() override
    {
        // Cleared first so that SelectIndex(-1) does not call SetSelected on an item about to be
        // destroyed. SelectedIndexChanged is still raised if something was selected.
        m_selectedItem = nullptr;
        SelectIndex(-1);
        // Taken out first: handlers of the events below may look at the generator.
        std::vector<Entry> entries;
        entries.swap(m_realized);
        for (Entry &entry : entries) {
            if (entry.kind == Kind::Head) {
                HeadItemDestroyed.invoke(entry.item);
                Unhost(entry.node);
                // A realised head is also held in m_keptHead. The pointer is dropped here so that
                // the block after the loop does not destroy the same item twice; the tail works
                // alike.
                if (m_keptHead == entry.item)
                    m_keptHead = nullptr;
                DestroyHeadOrTailItem(entry.item);
            } else if (entry.kind == Kind::Tail) {
                TailItemDestroyed.invoke(entry.item);
                Unhost(entry.node);
                if (m_keptTail == entry.item)
                    m_keptTail = nullptr;
                DestroyHeadOrTailItem(entry.item);
            } else {
                FireItemDestroyed(entry.item);
                Unhost(entry.node);
                DestroyItem(entry.item);
            }
        }
        entries.clear();
        if (m_realized.empty())
            m_realized.swap(entries);  // keeps the storage
        m_headRealized = false;
        m_tailRealized = false;
        // What is left here is a head that recycling kept after it was virtualised.
        if (m_keptHead) {
            DestroyHeadOrTailItem(m_keptHead);
            m_keptHead = nullptr;
        }
        if (m_keptTail) {
            DestroyHeadOrTailItem(m_keptTail);
            m_keptTail = nullptr;
        }
        DestroyPool();
        m_pending.clear();
        CancelSlice();
    }

    void VirtualizeItemsUpTo(int index) override
    {
        // Positions are collected first: an immediate clean-up changes the set.
        for (size_t i = 0; i < m_realized.size();) {
            // The list is read afresh on every pass. If the call removed the entry, the next one
            // slides into slot i, so i stays put. With immediate clean-up, positions 3, 4, 5 and
            // index 4, slot 0 holds 3, then 4, then 5, which ends the loop.
            const int position = m_realized[i].position;
            if (position > index)
                break;
            const size_t before = m_realized.size();
            VirtualizeItem(position);
            if (m_realized.size() == before)
                ++i;
        }
    }

    void VirtualizeItemsFrom(int index) override
    {
        // Walking from the back means that removing an entry does not move those still to be
        // visited. The size check covers handlers that shrink the list further.
        for (size_t i = m_realized.size(); i > 0;) {
            --i;
            if (i >= m_realized.size())
                continue;
            const int position = m_realized[i].position;
            if (position < index)
                break;
            VirtualizeItem(position);
        }
    }

    // An index out of range, or the one already selected, is ignored without an event; -1 clears
    // the selection. The position need not be realised: m_selectedItem then stays null until
    // RealizeItem supplies the item.
    void SelectIndex(int index) override
    {
        if (index < -1 || index >= GetCount() || index == m_selectedIndex)
            return;
        const int previous = m_selectedIndex;
        // Index and item are both updated before SetSelected and the event, so code called from
        // there reads the new selection.
        m_selectedIndex = index;
        IListItem *old = m_selectedItem;
        Entry *entry = index >= 0 ? FindEntry(index) : nullptr;
        m_selectedItem = entry ? entry->item : nullptr;
        if (old)
            old->SetSelected(false);
        if (m_selectedItem)
            m_selectedItem->SetSelected(true);
        SelectedIndexChanged.invoke(previous, index);
    }

    // A node the view hosts that is no realised item (a layout's own node) is
    // refused with false instead of an error: focus can reach it.
    bool SelectObject(Asset *asset) override
    {
        if (!asset) {
            SelectIndex(-1);
            return true;
        }
        // An asset outside the host's node leaves the selection unchanged and still returns true.
        Asset *child = FindHostChild(asset);
        if (!child)
            return true;
        const Entry *entry = FindEntryByNode(child);
        if (!entry)
            return false;
        SelectIndex(entry->position);
        return true;
    }

    int GetSelectedIndex() override { return m_selectedIndex; }

    // Accepts an asset at any depth inside a realised item and throws if there is none, a null
    // asset included. GetChildNodeFromObject does the same search but answers with null.
    int GetIndexForItem(Asset *asset) override
    {
        Asset *child = FindHostChild(asset);
        const Entry *entry = child ? FindEntryByNode(child) : nullptr;
        if (!entry)
            throw std::invalid_argument("ItemGeneratorBase::GetIndexForItem: the object is in no realized item");
        return entry->position;
    }

    IListItem *GetChildNodeFromObject(Asset *asset) override
    {
        Asset *child = FindHostChild(asset);
        const Entry *entry = child ? FindEntryByNode(child) : nullptr;
        return entry ? entry->item : nullptr;
    }

    bool GetRecycleItems() override { return m_recycleItems; }
    void SetRecycleItems(bool recycle) override
    {
        if (recycle == m_recycleItems)
            return;
        m_recycleItems = recycle;
        if (recycle)
            return;
        // Switching recycling off empties the pool at once. A head or tail that is still realised
        // stays, and is destroyed when its release finds the flag off.
        DestroyPool();
        if (m_keptHead && !m_headRealized) {
            DestroyHeadOrTailItem(m_keptHead);
            m_keptHead = nullptr;
        }
        if (m_keptTail && !m_tailRealized) {
            DestroyHeadOrTailItem(m_keptTail);
            m_keptTail = nullptr;
        }
    }

    void ForEachRealizedItem(IRealizedItemVisitor *visitor, void *user) override
    {
        if (!visitor)
            return;
        // Indexes rather than iterators, because a visitor may realise or clean up items and so
        // reallocate the vector.
        for (size_t i = 0; i < m_realized.size(); ++i)
            visitor->VisitRealizedItem(m_realized[i].position, m_realized[i].item, false, user);
    }

    void ForEachRealizedItemReverse(IRealizedItemVisitor *visitor, void *user) override
    {
        if (!visitor)
            return;
        for (size_t i = m_realized.size(); i > 0; --i) {
            if (i - 1 >= m_realized.size())
                continue;
            visitor->VisitRealizedItem(m_realized[i - 1].position, m_realized[i - 1].item, false, user);
        }
    }

    lodrin::detail::ILuaEvent &GetItemCreated() override { return ItemCreated; }
    lodrin::detail::ILuaEvent &GetItemDestroyed() override { return ItemDestroyed; }
    lodrin::detail::ILuaEvent &GetHeadItemCreated() override { return HeadItemCreated; }
    lodrin::detail::ILuaEvent &GetHeadItemDestroyed() override { return HeadItemDestroyed; }
    lodrin::detail::ILuaEvent &GetTailItemCreated() override { return TailItemCreated; }
    lodrin::detail::ILuaEvent &GetTailItemDestroyed() override { return TailItemDestroyed; }

    // ---- its own ----

    virtual void SetCollection(ICollection<T> *collection) { m_view.SetCollection(collection); }
    // A counted reference for the caller.
    virtual boost::intrusive_ptr<ICollection<T>> GetCollection()
    {
        return boost::intrusive_ptr<ICollection<T>>(m_view.GetCollection());
    }
    // The element behind a position; null for the head or tail position.
    virtual const T *GetData(int index)
    {
        // With a head item, position 3 reads element 2; without one, element 3.
        if (HasHeadItem()) {
            TAVRA_ASSERT_AS(index > 0, "Index > 0");
            --index;
        }
        return m_view.GetData(index);
    }
    // Throws, through GetIndexForItem, when the asset is in no realised item.
    virtual const T *GetDataForItem(Asset *asset) { return GetData(GetIndexForItem(asset)); }
    // The ancestor of the node (or the node) whose parent is the host's node.
    virtual Asset *FindHostChild(Asset *node)
    {
        Node *hostObject = m_host ? m_host->GetHostObject() : nullptr;
        if (!hostObject)
            return nullptr;
        // For host > item node > label, starting at the label gives the item node. Entries can be
        // found from the result because they store that same node.
        for (Asset *at = node; at; at = at->GetParent())
            if (at->GetParent() == hostObject)
                return at;
        return nullptr;
    }
    virtual void SetOrderFunction(typename CollectionView<T>::OrderFunction function)
    {
        m_view.SetOrderFunction(std::move(function));
    }
    virtual void SetGroupFunction(typename CollectionView<T>::GroupFunction function)
    {
        m_view.SetGroupFunction(std::move(function));
    }

    // Positions waiting for their clean-up, ascending.
    const std::vector<int> &GetPendingCleanup() const noexcept { return m_pending; }
    int GetRealizedCount() const noexcept { return static_cast<int>(m_realized.size()); }
    int GetRecycledCount() const noexcept { return static_cast<int>(m_recycled.size()); }
    bool IsCleanupPosted() const noexcept { return m_cleanupPosted; }
    IItemHost *GetHost() const noexcept { return m_host; }

    CreatedEvent ItemCreated;
    IListItem::ItemEvent ItemDestroyed;
    IListItem::ItemEvent HeadItemCreated;
    IListItem::ItemEvent HeadItemDestroyed;
    IListItem::ItemEvent TailItemCreated;
    IListItem::ItemEvent TailItemDestroyed;

protected:
    // A new item for an element; none here.
    virtual IListItem *CreateItem(const T *) { return nullptr; }
    // Runs when an element item leaves for good: on release with recycling off, when the pool is
    // emptied, and in Reset. An override must not expect the item to be hosted still.
    virtual void DestroyItem(IListItem *item) { DeleteItem(item); }
    virtual void FireItemCreated(const T *element, IListItem *item) { ItemCreated.invoke(element, item); }
    virtual void FireItemDestroyed(IListItem *item) { ItemDestroyed.invoke(item); }

    // The answer shifts the position of the elements, and entries already realised are not
    // renumbered when it changes. Keep it constant while items are realised.
    virtual bool HasHeadItem() { return false; }
    virtual IListItem *AcquireHeadItem()
    {
        if (!m_keptHead)
            m_keptHead = CreateHeadItem();
        // Stays false when no head could be made, in which case RealizeItem returns null.
        m_headRealized = m_keptHead != nullptr;
        return m_keptHead;
    }
    virtual void ReleaseHeadItem(IListItem *item)
    {
        m_headRealized = false;
        // With recycling on, the item remains in m_keptHead, and the next AcquireHeadItem hands
        // out the same one.
        if (m_recycleItems)
            return;
        if (m_keptHead == item)
            m_keptHead = nullptr;
        DestroyHeadOrTailItem(item);
    }
    virtual IListItem *CreateHeadItem() { return nullptr; }
    virtual void DestroyHeadOrTailItem(IListItem *item) { DeleteItem(item); }

    virtual bool HasTailItem() { return false; }
    virtual IListItem *AcquireTailItem()
    {
        if (!m_keptTail)
            m_keptTail = CreateTailItem();
        m_tailRealized = m_keptTail != nullptr;
        return m_keptTail;
    }
    virtual IListItem *CreateTailItem() { return nullptr; }
    virtual void ReleaseTailItem(IListItem *item)
    {
        m_tailRealized = false;
        if (m_recycleItems)
            return;
        if (m_keptTail == item)
            m_keptTail = nullptr;
        DestroyHeadOrTailItem(item);
    }

    // Deletion goes through the item's node, not the item pointer. It is static, so the destructor
    // can use it without reaching for an override in a derived part that is already gone.
    static void DeleteItem(IListItem *item)
    {
        if (item)
            delete item->GetNode();
    }

private:
    // Stored with the entry so that release follows the same path as creation, whatever
    // HasHeadItem() or HasTailItem() answers by then.
    enum class Kind : uint8_t { Element, Head, Tail };

    struct Entry {
        int position;
        IListItem *item;
        Node *node;
        Kind kind;
    };

    int HeadOffset() { return HasHeadItem() ? 1 : 0; }

    // The pointer leads into m_realized and is good only until the next insertion or removal
    // there; copy out what must outlive an event or a clean-up.
    Entry *FindEntry(int position)
    {
        auto at = std::lower_bound(m_realized.begin(), m_realized.end(), position,
                                   [](const Entry &e, int p) { return e.position < p; });
        return at != m_realized.end() && at->position == position ? &*at : nullptr;
    }
    const Entry *FindEntryByNode(const Asset *node) const
    {
        // A linear search, since the list is ordered by position and not by node.
        for (const Entry &entry : m_realized)
            if (entry.node == node)
                return &entry;
        return nullptr;
    }
    void InsertEntry(const Entry &entry)
    {
        // Keeps the order that the binary searches rely on. RealizeItem looks for an existing
        // entry first, so a position is not entered twice.
        auto at = std::lower_bound(m_realized.begin(), m_realized.end(), entry.position,
                                   [](const Entry &e, int p) { return e.position < p; });
        m_realized.insert(at, entry);
    }
    void RemovePending(int position)
    {
        auto at = std::lower_bound(m_pending.begin(), m_pending.end(), position);
        if (at != m_pending.end() && *at == position)
            m_pending.erase(at);
    }

    void Unhost(Node *node)
    {
        if (m_host)
            m_host->UnhostItem(node);
    }

    void DestroyPool()
    {
        std::vector<IListItem *> pool;
        // The pool is taken out before the loop, so a DestroyItem override that touches m_recycled
        // does not disturb the iteration. The empty vector is put back afterwards to reuse its
        // storage.
        pool.swap(m_recycled);
        for (IListItem *item : pool)
            DestroyItem(item);
        pool.clear();
        if (m_recycled.empty())
            m_recycled.swap(pool);
    }

    // Drops the item but keeps m_selectedIndex, so scrolling the selected element out of view does
    // not deselect it.
    void ForgetSelected(IListItem *item)
    {
        if (item && item == m_selectedItem) {
            item->SetSelected(false);
            m_selectedItem = nullptr;
        }
    }

    // The item at the position leaves the realised set.
    void CleanupPosition(int position)
    {
        auto at = std::lower_bound(m_realized.begin(), m_realized.end(), position,
                                   [](const Entry &e, int p) { return e.position < p; });
        // A pending position may have no entry, for instance when VirtualizeItem was called for
        // something not realised; that is no error.
        if (at == m_realized.end() || at->position != position)
            return;
        // Copied because erase invalidates the reference. Erasing before the release means that
        // handlers of the destroyed event no longer find the item by position.
        const Entry entry = *at;
        m_realized.erase(at);
        ReleaseEntry(entry);
    }

    void ReleaseEntry(const Entry &entry)
    {
        switch (entry.kind) {
        case Kind::Head:
            // The event comes first, while the node is still hosted and the item alive; the
            // selection mark, the host and ownership follow in that order. Element entries keep
            // the same order.
            HeadItemDestroyed.invoke(entry.item);
            ForgetSelected(entry.item);
            Unhost(entry.node);
            ReleaseHeadItem(entry.item);
            break;
        case Kind::Tail:
            TailItemDestroyed.invoke(entry.item);
            ForgetSelected(entry.item);
            Unhost(entry.node);
            ReleaseTailItem(entry.item);
            break;
        case Kind::Element:
            ReleaseElementEntry(entry);
            break;
        }
    }

    void ReleaseElementEntry(const Entry &entry)
    {
        FireItemDestroyed(entry.item);
        ForgetSelected(entry.item);
        Unhost(entry.node);
        // The pool has no upper limit, and RealizeItem takes the item put in last.
        if (m_recycleItems) {
            TAVRA_ASSERT_AS(entry.item != nullptr, "Item != NULL");
            if (entry.item)
                m_recycled.push_back(entry.item);
        } else {
            DestroyItem(entry.item);
        }
    }

    void CancelSlice()
    {
        if (m_cleanupPosted && m_dispatcher && m_dispatchId >= 0)
            m_dispatcher->CancelAll(static_cast<uint32_t>(m_dispatchId));
        m_cleanupPosted = false;
    }

    void ScheduleCleanup()
    {
        // Immediate mode makes a posted slice pointless, so it is cancelled and the queue emptied
        // here. The position is taken off before its clean-up, because handlers may change the
        // queue.
        if (m_forceImmediateCleanup) {
            CancelSlice();
            while (!m_pending.empty()) {
                const int position = m_pending.front();
                m_pending.erase(m_pending.begin());
                CleanupPosition(position);
            }
            return;
        }
        // At most one slice is outstanding; it deals with positions added in the meantime as well.
        if (m_cleanupPosted)
            return;
        // With a hold active and the default limit of 10, ten waiting positions post nothing and
        // the eleventh does.
        if (m_hintDelayVirtualization != 0 && static_cast<int>(m_pending.size()) <= m_maximumItemsPendingCleanup)
            return;
        if (m_pending.empty() || !m_dispatcher || m_dispatchId < 0)
            return;
        m_cleanupPosted = true;
        m_dispatcher->Post(static_cast<uint32_t>(m_dispatchId), [this] { CleanupSlice(); });
    }

    void CleanupSlice()
    {
        // Cleared before anything else, since ScheduleCleanup would otherwise take this running
        // slice for one still to come.
        m_cleanupPosted = false;
        const uint32_t start = platform::clock::TickCount();
        if (m_pending.empty())
            return;
        const int pendingLimit = m_maximumItemsPendingCleanup;
        // Unsigned subtraction keeps the elapsed time right when the tick counter wraps. With the
        // defaults, 5 positions marked 400 ms ago wait for another slice, while 14 start at once.
        if (start - m_lastVirtualization <= static_cast<uint32_t>(m_cleanupIdleDelay) &&
            static_cast<int>(m_pending.size()) <= pendingLimit) {
            // Still moving: look again later.
            ScheduleCleanup();
            return;
        }
        // One position is handled even if time is short. The 20 ms bound applies once the queue is
        // within the limit: with 14 waiting and a limit of 10, at least four go before the clock
        // can end the slice.
        do {
            const int position = m_pending.front();
            m_pending.erase(m_pending.begin());
            CleanupPosition(position);
        } while ((platform::clock::TickCount() - start < kSliceMilliseconds && !m_pending.empty()) ||
                 static_cast<int>(m_pending.size()) > pendingLimit);
        if (!m_pending.empty())
            ScheduleCleanup();
    }

    void ConnectCollectionHandlers()
    {
        m_view.ItemsAdded.Connect(this, &ItemGeneratorBase::OnItemsAdded);
        m_view.ItemsRemoved.Connect(this, &ItemGeneratorBase::OnItemsRemoved);
        m_view.ItemsReplaced.Connect(this, &ItemGeneratorBase::OnItemsReplaced);
        m_view.ItemsMoved.Connect(this, &ItemGeneratorBase::OnItemsMoved);
        m_view.CollectionReset.Connect(this, &ItemGeneratorBase::OnCollectionReset);
    }

    void OnItemsAdded(int start, int count)
    {
        // With a head, two elements added at index 0 give first = 1: the head stays at 0 and an
        // entry at 1 moves to 3. A tail entry moves along with the elements.
        const int first = start + HeadOffset();
        for (size_t i = m_realized.size(); i > 0; --i) {
            if (m_realized[i - 1].position < first)
                break;
            m_realized[i - 1].position += count;
        }
        for (int &position : m_pending)
            if (position >= first)
                position += count;
        ItemsAdded.invoke(first, count);
        // If 2 was selected and two elements went in before it, SelectIndex(4) raises
        // SelectedIndexChanged(2, 4) although the element is the same. ItemsAdded comes earlier,
        // so its handlers still read the old index.
        if (m_selectedIndex >= first)
            SelectIndex(m_selectedIndex + count);
    }

    // Cleans up the element entries in [first, end) at once and drops their pending marks.
    void DropRange(int first, int end)
    {
        for (size_t i = 0; i < m_realized.size();) {
            const Entry entry = m_realized[i];
            // Head and tail entries are skipped, as they stand for no element of the collection.
            if (entry.position >= first && entry.position < end && entry.kind == Kind::Element) {
                m_realized.erase(m_realized.begin() + static_cast<std::ptrdiff_t>(i));
                ReleaseElementEntry(entry);
                i = 0;  // handlers may have changed the set
                continue;
            }
            ++i;
        }
        m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(),
                                       [&](int p) { return p >= first && p < end; }),
                        m_pending.end());
    }

    void OnItemsRemoved(int start, int count)
    {
        const int first = start + HeadOffset();
        const int end = first + count;
        // The range is emptied before later entries move down into it. With first 4 and count 3,
        // entries 4 to 6 go and the one at 7 becomes 4; otherwise two entries could share a
        // position.
        DropRange(first, end);
        for (Entry &entry : m_realized)
            if (entry.position >= end)
                entry.position -= count;
        for (int &position : m_pending)
            if (position >= end)
                position -= count;
        ItemsRemoved.invoke(first, count);
        // For removed positions 4 to 6, a selection at 9 becomes 6 and one at 5 becomes 4, the
        // first position after the gap. If nothing stands at 4 any more, the selection is cleared.
        if (m_selectedIndex >= end) {
            SelectIndex(m_selectedIndex - count);
        } else if (m_selectedIndex >= first) {
            const int next = first < GetCount() ? first : -1;
            if (next == m_selectedIndex) {
                // The index stays; the element now standing there is the selected one.
                Entry *entry = FindEntry(next);
                m_selectedItem = entry ? entry->item : nullptr;
                if (m_selectedItem)
                    m_selectedItem->SetSelected(true);
            } else {
                SelectIndex(next);
            }
        }
    }

    void OnItemsReplaced(int start, int count)
    {
        const int first = start + HeadOffset();
        // No new items are made here; a listener to ItemsReplaced has to realise the positions
        // again. The selected index is kept, so a new item at that position is marked by
        // RealizeItem.
        DropRange(first, first + count);
        ItemsReplaced.invoke(first, count);
    }

    void OnItemsMoved(int from, int to, int count)
    {
        TAVRA_ASSERT(false);
        ItemsMoved.invoke(from + HeadOffset(), to + HeadOffset(), count);
    }

    void OnCollectionReset()
    {
        // The old items go first, so listeners start from an empty realised set.
        Reset();
        CollectionReset.invoke();
    }

    bool m_initialized = false;
    IItemHost *m_host = nullptr;
    Platform *m_platform = nullptr;
    Library *m_library = nullptr;
    // Ascending by position.
    std::vector<Entry> m_realized;
    bool m_headRealized = false;
    // Set while the head is realised and also while it is merely kept for reuse; m_headRealized
    // tells the two apart.
    IListItem *m_keptHead = nullptr;
    bool m_tailRealized = false;
    IListItem *m_keptTail = nullptr;
    CollectionView<T> m_view;
    bool m_recycleItems = false;
    std::vector<IListItem *> m_recycled;
    // A position, not a collection index; -1 means no selection.
    int m_selectedIndex = -1;
    // Null while the selected position has no realised item.
    IListItem *m_selectedItem = nullptr;
    // Sorted and free of duplicates; a mark may name a position that has no entry.
    std::vector<int> m_pending;
    CThreadDispatcher *m_dispatcher = nullptr;
    int64_t m_dispatchId = -1;
    bool m_cleanupPosted = false;
    uint32_t m_lastVirtualization = 0;
    int m_hintDelayVirtualization = 0;
    bool m_forceImmediateCleanup = false;
    // Above this number neither a hold nor the idle delay keeps clean-up back.
    int m_maximumItemsPendingCleanup = 10;
    int m_cleanupIdleDelay = 1000;
};

} // namespace tavra
