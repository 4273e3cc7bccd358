#pragma once
// The whole mechanism of a sequential item generator over a collection of T: the
// realised run with its head-to-tail window, group headers, lazy item creation,
// recycling, selection, deferred clean-up of entries that left the window (beyond
// the most kept pending, they go while the list moves) and the
// reactions to the collection's changes. Items and headers come from script
// extension events here; SequentialLibraryGenerator makes them from library
// characters instead.
#include "foundation/Event.h"
#include "foundation/OutParam.h"
#include "foundation/SwigScriptObject.h"
#include "tavra/include/Debug.h"
#include "tavra/include/ICollection.h"
#include "tavra/include/IItemHost.h"
#include "tavra/include/IListItem.h"
#include "tavra/include/ISequentialItemGenerator.h"
#include "tavra/include/Node.h"
#include "tavra/include/SequentialItemEvents.h"
#include "tavra/include/Vector3F.h"

#include "foundation/CThreadDispatcher.h"
#include "platform/clock/Clock.h"

#include <boost/intrusive_ptr.hpp>
#include <boost/multi_index/hashed_index.hpp>
#include <boost/multi_index/member.hpp>
#include <boost/multi_index/random_access_index.hpp>
#include <boost/multi_index_container.hpp>

#include <cstdint>
#include <memory_resource>
#include <vector>

namespace tavra {

class Library;
class Platform;

// One entry of the realised run. The lookup key ItemNode changes only through
// the container; the rest is bookkeeping that the container never looks at.
struct RealizedItem {
    RealizedItem(int index, bool isHeader) : Index(index), IsHeader(isHeader) {}

    mutable int Index;
    IListItem *Item = nullptr;
    Node *ItemNode = nullptr;
    bool HasItem = false;
    bool IsHeader;
    mutable bool SizeValid = false;
    mutable Vector3F Size;
    mutable bool PendingCleanup = false;
};

// Default visibility: the engine exports its instances and the shell adds its own.
template <class T>
class __attribute__((visibility("default"))) SequentialItemGeneratorBase : public ISequentialItemGenerator {
public:
    explicit SequentialItemGeneratorBase(ICollection<T> *collection);
    ~SequentialItemGeneratorBase() override;
    SequentialItemGeneratorBase(const SequentialItemGeneratorBase &) = delete;
    SequentialItemGeneratorBase &operator=(const SequentialItemGeneratorBase &) = delete;

    // IGenerator
    int GetCount() override;
    bool GetForceImmediateCleanup() override { return m_ForceImmediateCleanup; }
    void SetForceImmediateCleanup(bool force) override;
    void HintDelayVirtualization() override { ++m_HintDelayVirtualization; }
    void HintEnableVirtualization() override;
    int GetMaximumItemsPendingCleanup() override { return m_MaximumItemsPendingCleanup; }
    void SetMaximumItemsPendingCleanup(int count) override { m_MaximumItemsPendingCleanup = count; }
    int GetCleanupIdleDelay() override { return m_CleanupIdleDelay; }
    void SetCleanupIdleDelay(int milliseconds) override { m_CleanupIdleDelay = milliseconds; }
    bool IsInitialized() override { return m_Initialized; }
    void Initialize(IItemHost *pHost, Platform *pPlatform, Library *pLibrary) override;
    void Finalize() override;

    // ISequentialItemGenerator
    void SetStartIndex(int index) override;
    bool HasPreviousHead() override;
    bool HasNextTail() override;
    bool MovePreviousHead() override;
    bool MoveNextTail() override;
    bool MoveNextHead() override;
    bool MovePreviousTail() override;
    void Reset() override;
    int GetHeadIndex() override { return m_HeadIndex; }
    int GetTailIndex() override { return m_TailIndex; }
    int GetRealizedItemCount() override { return static_cast<int>(m_RealizedItems.size()); }
    int RealizedIndexToCollectionIndex(int realizedIndex) override;
    IListItem *GetItem(int realizedIndex) override { return RealizeEntry(realizedIndex); }
    bool IsRealizedItemAHeader(int realizedIndex) override;
    int GetRealizedIndexForItem(Asset *object) override;
    IListItem *GetChildNodeFromObject(Asset *object) override;
    Vector3F GetRealizedItemSize(int realizedIndex, const Vector3F &viewport, const Vector3F &itemSize,
                                 const Vector3F &headerSize) override;
    void SelectRealizedIndex(int realizedIndex) override;
    bool SelectObject(Asset *object) override;
    int GetSelectedIndex() override { return m_SelectedIndex; }
    bool GetRecycleItems() override { return m_RecycleItems; }
    void SetRecycleItems(bool recycle) override;
    bool GetRecycleHeaders() override { return m_RecycleHeaders; }
    void SetRecycleHeaders(bool recycle) override;

    lodrin::SwigScriptObject CreateScriptObject() override;
    virtual void SetCollection(ICollection<T> *collection);
    // A counted reference for the caller; null without a collection.
    virtual boost::intrusive_ptr<ICollection<T>> GetCollection();
    // Null for a realised index the run does not hold.
    virtual const T *GetDataByRealizedIndex(int realizedIndex);
    virtual void InvalidateRealizedItemSize(int realizedIndex);
    virtual Asset *FindHostChild(Asset *object);
    virtual bool HeadersEnabled();
    virtual bool HasGroupFunction();
    virtual bool CanCreateHeaders();
    virtual Vector3F InternalGetHeaderSize(const Vector3F &viewport, const Vector3F &itemSize, const Vector3F &headerSize,
                                           int realizedIndex);
    virtual Vector3F InternalGetItemSize(const Vector3F &viewport, const Vector3F &itemSize, const Vector3F &headerSize,
                                         int realizedIndex);
    virtual void SetPendingCleanup(int realizedIndex, bool pending);
    virtual bool CleanupHead();
    virtual bool CleanupTail();
    virtual IListItem *RealizeEntry(int realizedIndex);
    virtual IListItem *CreateItem(const T &data);
    virtual IListItem *InternalCreateNode(const T &data);
    virtual IListItem *CreateHeader(const T &data);
    virtual IListItem *InternalCreateHeader(const T &data);
    virtual void VirtualizeEntry(int realizedIndex);
    virtual void ReleaseItem(IListItem *item);
    virtual void ReleaseHeader(IListItem *item);
    virtual void DestroyItem(IListItem *item);
    virtual void DestroyHeader(IListItem *item);
    virtual void FireItemCreated(const T &data, IListItem *item) { ItemCreated.invoke(data, item); }
    virtual void FireHeaderCreated(const T &data, IListItem *item) { HeaderCreated.invoke(data, item); }
    virtual void FireItemDestroyed(IListItem *item) { ItemDestroyed.invoke(item); }
    virtual void FireHeaderDestroyed(IListItem *item) { HeaderDestroyed.invoke(item); }

    // Removes every pending entry at once, without a time limit.
    void CleanupNow();

    // (data, item)
    lodrin::event<void(const T &, IListItem *)> ItemCreated;
    lodrin::event<void(IListItem *)> ItemDestroyed;
    // (data of the group's first item, header)
    lodrin::event<void(const T &, IListItem *)> HeaderCreated;
    lodrin::event<void(IListItem *)> HeaderDestroyed;
    // (data of an item, data of the item before it): non-zero starts a new group.
    lodrin::event<int(const T &, const T &)> ScriptGroupFunction;
    lodrin::event<bool(out_param<bool>)> ExtendCanCreateHeaders;
    lodrin::event<void(const T &, out_param<IListItem *>, out_param<bool>)> ExtendInternalCreateHeader;
    lodrin::event<void(const T &, out_param<IListItem *>, out_param<bool>)> ExtendInternalCreateNode;
    SizeEvent ExtendInternalGetHeaderSize;
    SizeEvent ExtendInternalGetItemSize;

    static void *s_pvSwigType;

protected:
    struct ByNode {};
    // The run's nodes come from the generator's own pool: a scroll adds an entry
    // for every row that comes in and removes one for every row it passes, so a
    // block per entry would mean heap traffic in every frame.
    using RealizedItems = boost::multi_index_container<
        RealizedItem,
        boost::multi_index::indexed_by<
            boost::multi_index::random_access<>,
            boost::multi_index::hashed_non_unique<boost::multi_index::tag<ByNode>,
                                                  boost::multi_index::member<RealizedItem, Node *, &RealizedItem::ItemNode>>>,
        std::pmr::polymorphic_allocator<RealizedItem>>;
    using Entry = typename RealizedItems::iterator;

    IItemHost *GetHost() const noexcept { return m_Host; }
    const T *Data(int collectionIndex);
    // Non-zero when collection item i (i >= 1) starts a new group.
    int GroupCompare(int collectionIndex);
    bool StartsGroup(int collectionIndex);
    void SetEntryItem(Entry entry, IListItem *item);
    void ScheduleCleanup();
    void CleanupSlice();
    // Removes entries left behind the window beyond the most kept pending.
    void DropPassedEntries();
    // Drops the entry's item through the pools and removes the entry.
    Entry RemoveEntry(Entry entry);
    // Entries outside the head-to-tail window wait for clean-up; those inside do not.
    void MarkWindow();
    void ClearSelection();
    // A queued slice must never run against a generator that is gone or unhosted.
    void CancelCleanup();
    void AssertTailIsLast();

    void OnItemsAdded(int start, int count);
    void OnItemsRemoved(int start, int count);
    void OnItemsReplaced(int start, int count);
    void OnItemsMoved(int from, int to, int count);
    void OnCollectionReset();
    void ConnectCollection();
    void DisconnectCollection();

    bool m_Initialized = false;
    boost::intrusive_ptr<ICollection<T>> m_Collection;
    std::pmr::unsynchronized_pool_resource m_EntryPool;
    RealizedItems m_RealizedItems{typename RealizedItems::ctor_args_list(),
                                  std::pmr::polymorphic_allocator<RealizedItem>(&m_EntryPool)};
    std::vector<IListItem *> m_RecycledHeaders;
    std::vector<IListItem *> m_RecycledItems;
    IItemHost *m_Host = nullptr;
    Platform *m_Platform = nullptr;
    Library *m_Library = nullptr;
    int m_HeadIndex = 0;
    int m_TailIndex = 0;
    int m_SelectedIndex = -1;
    IListItem *m_SelectedItem = nullptr;
    bool m_RecycleItems = false;
    bool m_RecycleHeaders = false;
    int m_DispatchId = -1;
    bool m_CleanupPosted = false;
    // Long ago until the first shrinking move.
    uint32_t m_LastMoveTime = 0;
    int m_HintDelayVirtualization = 0;
    bool m_ForceImmediateCleanup = false;
    int m_MaximumItemsPendingCleanup = 10;
    int m_CleanupIdleDelay = 1000;
};

template <class T>
void *SequentialItemGeneratorBase<T>::s_pvSwigType = nullptr;

} // namespace tavra

#include "tavra/include/SequentialItemGeneratorBaseImpl.h"
#include "tavra/include/SequentialItemGeneratorChanges.h"
