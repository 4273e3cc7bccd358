/*
 * Keeps a run of realised entries, headers and items, over the collection, with a head and a tail
 * position marking the window in use. SetStartIndex seeds the run, the four Move calls grow or
 * shrink the window, and an entry gets its item only when RealizeEntry is asked for it. Items
 * leave through the destroyed event and unhosting, then are pooled or deleted. Head, tail and
 * selected index are positions in the run, not collection indices, so an insertion at the front
 * shifts them. Script handlers run in between and may change the run, so positions are checked
 * again after them.
 */
#pragma once
// The window, items, headers, selection and sizes of SequentialItemGeneratorBase.
// Included by SequentialItemGeneratorBase.h only.

namespace tavra {

template <class T>
SequentialItemGeneratorBase<T>::SequentialItemGeneratorBase(ICollection<T> *collection)
{
    // Virtual, but from a constructor the call reaches this class's own version, not an override
    // in a derived generator.
    SetCollection(collection);
}

template <class T>
SequentialItemGeneratorBase<T>::~SequentialItemGeneratorBase()
{
    // A generator dropped without Finalize still has its host's dispatcher.
    CancelCleanup();
    // Finalize leaves all three containers empty through Reset. By now the derived part is gone,
    // so a Reset from here reaches this class's DestroyItem and DestroyHeader, not overrides.
    TAVRA_ASSERT(m_RealizedItems.empty());
    TAVRA_ASSERT(m_RecycledItems.empty());
    TAVRA_ASSERT(m_RecycledHeaders.empty());
    // Whatever is left belongs to nobody else: it goes with the generator.
    if (!m_RealizedItems.empty() || !m_RecycledItems.empty() || !m_RecycledHeaders.empty())
        Reset();
    // Comes before the reference is dropped, since that may be the last one and take the
    // collection with it.
    DisconnectCollection();
    m_Collection.reset();
}

template <class T>
int SequentialItemGeneratorBase<T>::GetCount()
{
    // No collection counts as an empty one, so range checks against this count then turn down
    // every index.
    return m_Collection ? m_Collection->GetCount() : 0;
}

template <class T>
void SequentialItemGeneratorBase<T>::Initialize(IItemHost *pHost, Platform *pPlatform, Library *pLibrary)
{
    TAVRA_ASSERT(!m_Initialized);
    // Finalising first empties the run while the old host is still known, so items are unhosted
    // from the host that took them.
    if (m_Initialized)
        Finalize();
    TAVRA_ASSERT(pHost != NULL);
    TAVRA_ASSERT(pPlatform != NULL);
    TAVRA_ASSERT(pLibrary != NULL);
    m_Host = pHost;
    m_Platform = pPlatform;
    m_Library = pLibrary;
    // CancelCleanup later passes this id to CancelAll. Without a host or dispatcher m_DispatchId
    // keeps its earlier value, -1 at first.
    if (CThreadDispatcher *dispatcher = m_Host ? m_Host->GetDispatcher() : nullptr)
        m_DispatchId = static_cast<int>(dispatcher->NewDispatchId());
    m_Initialized = true;
}

template <class T>
void SequentialItemGeneratorBase<T>::Finalize()
{
    TAVRA_ASSERT(m_Initialized);
    // Both this and Reset need m_Host, so the host is let go only after them. The collection and
    // the recycling switches stay, ready for another Initialize.
    CancelCleanup();
    Reset();
    m_Host = nullptr;
    m_Platform = nullptr;
    m_Library = nullptr;
    m_Initialized = false;
}

template <class T>
void SequentialItemGeneratorBase<T>::CancelCleanup()
{
    if (m_CleanupPosted && m_Host) {
        if (CThreadDispatcher *dispatcher = m_Host->GetDispatcher())
            dispatcher->CancelAll(static_cast<uint32_t>(m_DispatchId));
    }
    m_CleanupPosted = false;
}

template <class T>
const T *SequentialItemGeneratorBase<T>::Data(int collectionIndex)
{
    // Out-of-range indices give null rather than an error, so GroupCompare can ask for a neighbour
    // without checking first.
    if (!m_Collection || collectionIndex < 0 || collectionIndex >= m_Collection->GetCount())
        return nullptr;
    return m_Collection->GetItem(collectionIndex);
}

template <class T>
const T *SequentialItemGeneratorBase<T>::GetDataByRealizedIndex(int realizedIndex)
{
    if (realizedIndex < 0 || realizedIndex >= GetRealizedItemCount())
        return nullptr;
    // Goes through Data, so an entry whose index the collection no longer covers gives null too.
    return Data(m_RealizedItems[static_cast<size_t>(realizedIndex)].Index);
}

template <class T>
int SequentialItemGeneratorBase<T>::RealizedIndexToCollectionIndex(int realizedIndex)
{
    if (realizedIndex < 0 || realizedIndex >= GetRealizedItemCount())
        return -1;
    // A header carries the index of the item it precedes, so two neighbouring positions, header 5
    // and item 5, both answer 5.
    return m_RealizedItems[static_cast<size_t>(realizedIndex)].Index;
}

template <class T>
bool SequentialItemGeneratorBase<T>::IsRealizedItemAHeader(int realizedIndex)
{
    if (realizedIndex < 0 || realizedIndex >= GetRealizedItemCount())
        return false;
    return m_RealizedItems[static_cast<size_t>(realizedIndex)].IsHeader;
}

// ---- groups ----

template <class T>
bool SequentialItemGeneratorBase<T>::HasGroupFunction()
{
    return ScriptGroupFunction.HasHandlers();
}

template <class T>
bool SequentialItemGeneratorBase<T>::CanCreateHeaders()
{
    bool handled = false;
    bool answer = false;
    ExtendCanCreateHeaders.invoke(answer, out_param<bool>(&handled));
    // Both must hold: an answer of true without the handled flag counts as no, and so does having
    // no handler.
    return handled && answer;
}

template <class T>
bool SequentialItemGeneratorBase<T>::HeadersEnabled()
{
    // Not cached: each call runs the extension event again, so the answer can change while the run
    // still holds headers.
    return CanCreateHeaders() && HasGroupFunction();
}

template <class T>
int SequentialItemGeneratorBase<T>::GroupCompare(int collectionIndex)
{
    if (!HasGroupFunction())
        Debug::AssertFailure(u"ScriptGroupFunction.IsSet()", u"" __FILE__, __LINE__);
    const T *data = Data(collectionIndex);
    const T *previous = Data(collectionIndex - 1);
    // Stays 0, meaning the same group, when either item is missing. Index 0 has no item before it,
    // so callers treat it as a group start themselves.
    int result = 0;
    if (data && previous)
        ScriptGroupFunction.invoke(result, *data, *previous);
    return result;
}

template <class T>
bool SequentialItemGeneratorBase<T>::StartsGroup(int collectionIndex)
{
    // The order matters: HeadersEnabled establishes that a group function is set, which
    // GroupCompare asserts, and index 0 starts a group without asking it.
    return HeadersEnabled() && (collectionIndex == 0 || GroupCompare(collectionIndex) != 0);
}

// ---- the window ----

template <class T>
void SequentialItemGeneratorBase<T>::SetStartIndex(int index)
{
    const int Index = index;
    TAVRA_ASSERT(Index >= 0 && Index < GetCount());
    // Comes before the range check, so a bad index leaves an empty run rather than the old one.
    Reset();
    if (index < 0 || index >= GetCount())
        return;
    // With groups starting at 0 and 5, a start at 5 seeds header 5 and the next MoveNextTail adds
    // item 5; a start at 6 seeds item 6 alone.
    m_RealizedItems.push_back(RealizedItem(index, StartsGroup(index)));
    m_HeadIndex = 0;
    m_TailIndex = 0;
}

template <class T>
bool SequentialItemGeneratorBase<T>::HasPreviousHead()
{
    if (m_RealizedItems.empty())
        return false;
    const RealizedItem &e = m_RealizedItems[static_cast<size_t>(m_HeadIndex)];
    // At collection index 0 an item can still be preceded by its header, so only a header there,
    // or an item while headers are off, is the very beginning.
    return e.Index != 0 || (!e.IsHeader && HeadersEnabled());
}

template <class T>
bool SequentialItemGeneratorBase<T>::HasNextTail()
{
    if (m_RealizedItems.empty())
        return false;
    const RealizedItem &e = m_RealizedItems[static_cast<size_t>(m_TailIndex)];
    // A header at the tail always has a successor, its own item. With 10 entries in the
    // collection, header 9 still answers true and item 9 answers false.
    return e.Index + 1 != GetCount() || e.IsHeader;
}

template <class T>
bool SequentialItemGeneratorBase<T>::MovePreviousHead()
{
    TAVRA_ASSERT(m_RealizedItems.size() != 0);
    if (m_RealizedItems.empty())
        return false;
    // An entry still waiting before the window is taken back as it is, with whatever item and size
    // it holds, and must lose its mark to escape clean-up.
    if (m_HeadIndex > 0) {
        --m_HeadIndex;
        m_RealizedItems[static_cast<size_t>(m_HeadIndex)].PendingCleanup = false;
        return true;
    }
    const int firstIndex = m_RealizedItems.front().Index;
    const bool firstIsHeader = m_RealizedItems.front().IsHeader;
    // Asked once and kept, because each call runs a script event and the two tests below must
    // agree.
    const bool headers = HeadersEnabled();
    if (firstIndex == 0 && (firstIsHeader || !headers))
        return false;
    // Walking backwards meets an item before its header. With groups at 0 and 3, a run starting at
    // item 4 gains item 3, header 3, item 2, item 1, item 0 and header 0, then the check above
    // ends it. That check also keeps index 0 from reaching the second branch.
    RealizedItem entry = headers && !firstIsHeader && (firstIndex == 0 || GroupCompare(firstIndex) != 0)
                             ? RealizedItem(firstIndex, true)
                             : RealizedItem(firstIndex - 1, false);
    m_RealizedItems.push_front(entry);
    // Every old entry moved up by one. The head stays at 0, which is now the new entry, while tail
    // and selection follow the entries they meant.
    ++m_TailIndex;
    if (m_SelectedIndex >= 0)
        ++m_SelectedIndex;
    return true;
}

template <class T>
bool SequentialItemGeneratorBase<T>::MoveNextTail()
{
    TAVRA_ASSERT(m_RealizedItems.size() != 0);
    if (m_RealizedItems.empty())
        return false;
    const int size = GetRealizedItemCount();
    // Entries past the tail are still in the run, waiting for clean-up; the nearest one is reused
    // before a new one is added.
    if (m_TailIndex < size - 1) {
        ++m_TailIndex;
        m_RealizedItems[static_cast<size_t>(m_TailIndex)].PendingCleanup = false;
        return true;
    }
    // A copy, so the index stays usable after the group handlers below, whatever they do to the
    // run.
    const RealizedItem CurrentTail = m_RealizedItems.back();
    TAVRA_ASSERT(CurrentTail.Index < GetCount());
    // A header is always followed by its item, even once headers are no longer
    // made: skipping to the next index would lose that item from the list.
    if (CurrentTail.IsHeader) {
        m_RealizedItems.push_back(RealizedItem(CurrentTail.Index, false));
        ++m_TailIndex;
        return true;
    }
    if (CurrentTail.Index + 1 >= GetCount())
        return false;
    // A header takes the index of the item it introduces. With groups at 0 and 3, tail item 2 is
    // followed by header 3, and the next call adds item 3.
    const bool startsGroup = HeadersEnabled() && GroupCompare(CurrentTail.Index + 1) != 0;
    RealizedItem entry(CurrentTail.Index + 1, startsGroup);
    m_RealizedItems.push_back(entry);
    ++m_TailIndex;
    return true;
}

template <class T>
bool SequentialItemGeneratorBase<T>::MoveNextHead()
{
    // The window keeps at least one entry: with head and tail on the same position there is
    // nothing to give up.
    if (m_RealizedItems.size() <= 1 || m_HeadIndex >= m_TailIndex)
        return false;
    // The entry keeps its item and its place for now. The mark must be set before
    // DropPassedEntries runs, which drops marked entries only.
    m_RealizedItems[static_cast<size_t>(m_HeadIndex)].PendingCleanup = true;
    ++m_HeadIndex;
    m_LastMoveTime = platform::clock::TickCount();
    ScheduleCleanup();
    DropPassedEntries();
    return true;
}

template <class T>
bool SequentialItemGeneratorBase<T>::MovePreviousTail()
{
    if (m_RealizedItems.size() <= 1 || m_HeadIndex >= m_TailIndex)
        return false;
    // The mirror of MoveNextHead: the entry stays in the run, now just past the tail, where
    // MoveNextTail can pick it up again.
    m_RealizedItems[static_cast<size_t>(m_TailIndex)].PendingCleanup = true;
    --m_TailIndex;
    m_LastMoveTime = platform::clock::TickCount();
    ScheduleCleanup();
    DropPassedEntries();
    return true;
}

// A list moving one way would otherwise hold every row it passed until it is
// still, and make each row coming in from scratch. Beyond the few kept for a turn
// back, a passed entry goes at once, so its row (recycled) becomes the next one in.
template <class T>
void SequentialItemGeneratorBase<T>::DropPassedEntries()
{
    // A count, not a flag: while it is not zero, nothing passed is dropped here, however much has
    // piled up.
    if (m_HintDelayVirtualization != 0)
        return;
    // Zero and negative settings both mean that no passed entry is kept.
    const int keep = m_MaximumItemsPendingCleanup > 0 ? m_MaximumItemsPendingCleanup : 0;
    // The head position equals the number of entries before the window, so with the default of 10
    // this starts at head 11. A false from CleanupHead ends the loop, which could otherwise spin.
    while (m_HeadIndex > keep && m_RealizedItems.front().PendingCleanup && CleanupHead()) {
    }
    // Counts the entries past the tail: 20 entries with the tail at 8 leave 20 - 1 - 8 = 11, one
    // more than the default keeps.
    while (GetRealizedItemCount() - 1 - m_TailIndex > keep && m_RealizedItems.back().PendingCleanup && CleanupTail()) {
    }
}

template <class T>
void SequentialItemGeneratorBase<T>::Reset()
{
    // Each item leaves its entry before its handlers hear of it, so none of them
    // finds an item in the run that is about to go.
    for (size_t i = 0; i < m_RealizedItems.size(); ++i) {
        // Entries are reached by position and the size is read anew each round, since the handlers
        // called below may change the run.
        IListItem *item = m_RealizedItems[i].Item;
        const bool header = m_RealizedItems[i].IsHeader;
        if (!item)
            continue;
        // ItemNode is a hash key, so it is cleared through modify; a direct write would leave the
        // entry filed under its old node.
        m_RealizedItems.modify(m_RealizedItems.begin() + static_cast<std::ptrdiff_t>(i), [](RealizedItem &r) {
            r.Item = nullptr;
            r.ItemNode = nullptr;
            r.HasItem = false;
        });
        // No SetSelected(false) here, unlike in ReleaseItem: this item is destroyed, not pooled
        // for reuse.
        if (item == m_SelectedItem)
            m_SelectedItem = nullptr;
        if (header) {
            FireHeaderDestroyed(item);
            if (m_Host)
                m_Host->UnhostItem(item->GetNode());
            // Goes straight to destruction and not through ReleaseHeader, so a reset adds nothing
            // to the recycled headers.
            DestroyHeader(item);
        } else {
            FireItemDestroyed(item);
            if (m_Host)
                m_Host->UnhostItem(item->GetNode());
            DestroyItem(item);
        }
    }
    m_RealizedItems.clear();
    // The pools are swapped into locals first, so the loops below are not disturbed if destroying
    // an item touches the member lists.
    std::vector<IListItem *> items;
    std::vector<IListItem *> headers;
    items.swap(m_RecycledItems);
    headers.swap(m_RecycledHeaders);
    for (IListItem *item : items)
        DestroyItem(item);
    for (IListItem *header : headers)
        DestroyHeader(header);
    m_SelectedIndex = -1;
    m_SelectedItem = nullptr;
    // An empty run also has head and tail at 0, so these positions mean an entry only when the run
    // is not empty.
    m_HeadIndex = 0;
    m_TailIndex = 0;
}

// ---- items ----

template <class T>
void SequentialItemGeneratorBase<T>::SetEntryItem(Entry entry, IListItem *item)
{
    // Sets the three fields together so they cannot disagree. Entries without an item all share
    // the null key, which the non-unique node index allows.
    m_RealizedItems.modify(entry, [item](RealizedItem &r) {
        r.Item = item;
        r.ItemNode = item ? item->GetNode() : nullptr;
        r.HasItem = item != nullptr;
    });
}

template <class T>
IListItem *SequentialItemGeneratorBase<T>::RealizeEntry(int realizedIndex)
{
    if (realizedIndex < 0 || realizedIndex >= GetRealizedItemCount())
        return nullptr;
    Entry entry = m_RealizedItems.begin() + realizedIndex;
    // Handlers run only on the first request; later ones return the same item until the entry is
    // virtualised.
    if (entry->Item)
        return entry->Item;
    const T *data = Data(entry->Index);
    if (!data)
        return nullptr;
    // Creation runs script handlers, which may change the run: find the entry again.
    const bool header = entry->IsHeader;
    // Index and kind are noted before creation because the position alone may mean another entry
    // afterwards.
    const int index = entry->Index;
    IListItem *item = header ? CreateHeader(*data) : CreateItem(*data);
    // The last test catches a handler that asked for this same entry and so already filled it. The
    // item may be null here, which both release methods accept.
    if (realizedIndex >= GetRealizedItemCount() || m_RealizedItems[static_cast<size_t>(realizedIndex)].Index != index ||
        m_RealizedItems[static_cast<size_t>(realizedIndex)].IsHeader != header ||
        m_RealizedItems[static_cast<size_t>(realizedIndex)].Item) {
        // The run moved under the handler: the new item has no entry to go to.
        if (header)
            ReleaseHeader(item);
        else
            ReleaseItem(item);
        return nullptr;
    }
    // A null item leaves the entry empty, so the next request tries to create it again.
    SetEntryItem(m_RealizedItems.begin() + realizedIndex, item);
    // The selection can rest on an entry that has no item yet; its item takes the selected state
    // here, as soon as it exists.
    if (item && realizedIndex == m_SelectedIndex) {
        m_SelectedItem = item;
        item->SetSelected(true);
    }
    return item;
}

template <class T>
IListItem *SequentialItemGeneratorBase<T>::CreateItem(const T &data)
{
    IListItem *item = nullptr;
    // The most recently pooled item is taken first, and no creation event runs for it.
    if (m_RecycleItems && !m_RecycledItems.empty()) {
        item = m_RecycledItems.back();
        m_RecycledItems.pop_back();
    } else {
        item = InternalCreateNode(data);
    }
    if (m_Host && item)
        m_Host->HostItem(item->GetNode());
    // Fires for reused items too, which is where a handler can fit them to the new data. It also
    // fires when nothing was made, so handlers must expect a null item.
    FireItemCreated(data, item);
    return item;
}

template <class T>
IListItem *SequentialItemGeneratorBase<T>::CreateHeader(const T &data)
{
    IListItem *item = nullptr;
    // Headers have a pool and a switch of their own, so a pooled header does not come back as a
    // row.
    if (m_RecycleHeaders && !m_RecycledHeaders.empty()) {
        item = m_RecycledHeaders.back();
        m_RecycledHeaders.pop_back();
    } else {
        item = InternalCreateHeader(data);
    }
    if (m_Host && item)
        m_Host->HostItem(item->GetNode());
    FireHeaderCreated(data, item);
    return item;
}

template <class T>
IListItem *SequentialItemGeneratorBase<T>::InternalCreateNode(const T &data)
{
    IListItem *item = nullptr;
    bool handled = false;
    ExtendInternalCreateNode.invoke(data, out_param<IListItem *>(&item), out_param<bool>(&handled));
    // An item handed out without the handled flag is ignored. One that is accepted belongs to the
    // generator, whose DestroyItem deletes it.
    return handled ? item : nullptr;
}

template <class T>
IListItem *SequentialItemGeneratorBase<T>::InternalCreateHeader(const T &data)
{
    IListItem *item = nullptr;
    bool handled = false;
    ExtendInternalCreateHeader.invoke(data, out_param<IListItem *>(&item), out_param<bool>(&handled));
    return handled ? item : nullptr;
}

template <class T>
void SequentialItemGeneratorBase<T>::VirtualizeEntry(int realizedIndex)
{
    if (realizedIndex < 0 || realizedIndex >= GetRealizedItemCount())
        return;
    Entry entry = m_RealizedItems.begin() + realizedIndex;
    IListItem *item = entry->Item;
    if (!item)
        return;
    const bool header = entry->IsHeader;
    // The entry is emptied before the release handlers run, so they cannot find the departing item
    // in it. It keeps its index and can be realised again later.
    SetEntryItem(entry, nullptr);
    if (header)
        ReleaseHeader(item);
    else
        ReleaseItem(item);
}

template <class T>
void SequentialItemGeneratorBase<T>::ReleaseItem(IListItem *item)
{
    // Null arrives when creation gave nothing and the run had moved meanwhile.
    if (!item)
        return;
    FireItemDestroyed(item);
    // Deselected so that a pooled item comes back unselected. m_SelectedIndex is left alone, so
    // RealizeEntry selects the entry's next item again.
    if (item == m_SelectedItem) {
        item->SetSelected(false);
        m_SelectedItem = nullptr;
    }
    if (m_Host)
        m_Host->UnhostItem(item->GetNode());
    // Unhosting comes first because it needs the item's node, which must still be reachable before
    // the item is deleted.
    if (m_RecycleItems)
        m_RecycledItems.push_back(item);
    else
        DestroyItem(item);
}

template <class T>
void SequentialItemGeneratorBase<T>::ReleaseHeader(IListItem *item)
{
    if (!item)
        return;
    FireHeaderDestroyed(item);
    if (item == m_SelectedItem) {
        item->SetSelected(false);
        m_SelectedItem = nullptr;
    }
    if (m_Host)
        m_Host->UnhostItem(item->GetNode());
    if (m_RecycleHeaders)
        m_RecycledHeaders.push_back(item);
    else
        DestroyHeader(item);
}

template <class T>
void SequentialItemGeneratorBase<T>::DestroyItem(IListItem *item)
{
    // The calls above come here only after the item has left its entry and the pool, so no entry
    // or list is left pointing at it.
    delete item;
}

template <class T>
void SequentialItemGeneratorBase<T>::DestroyHeader(IListItem *item)
{
    delete item;
}

template <class T>
void SequentialItemGeneratorBase<T>::SetRecycleItems(bool recycle)
{
    if (recycle == m_RecycleItems)
        return;
    // Set before the pool is emptied, so an item released during the destruction is not pooled
    // again. Items in the run stay as they are; only their later release changes.
    m_RecycleItems = recycle;
    if (!recycle) {
        std::vector<IListItem *> items;
        items.swap(m_RecycledItems);
        for (IListItem *item : items)
            DestroyItem(item);
    }
}

template <class T>
void SequentialItemGeneratorBase<T>::SetRecycleHeaders(bool recycle)
{
    if (recycle == m_RecycleHeaders)
        return;
    m_RecycleHeaders = recycle;
    if (!recycle) {
        std::vector<IListItem *> headers;
        // Swapped out so that the loop runs over a list that nothing else can change.
        headers.swap(m_RecycledHeaders);
        for (IListItem *header : headers)
            DestroyHeader(header);
    }
}

// ---- lookups ----

template <class T>
Asset *SequentialItemGeneratorBase<T>::FindHostChild(Asset *object)
{
    if (!object || !m_Host)
        return nullptr;
    Asset *hostObject = m_Host->GetHostObject();
    // Climbs to the ancestor directly below the host, so a click target deep inside a row leads to
    // the row itself. An object already directly below the host is its own answer.
    for (Asset *a = object; a; a = a->GetParent()) {
        if (a->GetParent() == hostObject)
            return a;
    }
    return nullptr;
}

template <class T>
int SequentialItemGeneratorBase<T>::GetRealizedIndexForItem(Asset *object)
{
    Asset *child = FindHostChild(object);
    Node *node = dynamic_cast<Node *>(child);
    // Covers no child and a child that is not a Node. It also keeps null out of the lookup, where
    // it would match any entry without an item.
    if (!node)
        return -1;
    auto &byNode = m_RealizedItems.template get<ByNode>();
    auto found = byNode.find(node);
    if (found == byNode.end())
        return -1;
    // The hash index knows no order, so the hit is projected onto the sequence, where the distance
    // from the start is the position.
    return static_cast<int>(m_RealizedItems.template project<0>(found) - m_RealizedItems.begin());
}

template <class T>
IListItem *SequentialItemGeneratorBase<T>::GetChildNodeFromObject(Asset *object)
{
    Node *node = dynamic_cast<Node *>(FindHostChild(object));
    if (!node)
        return nullptr;
    auto &byNode = m_RealizedItems.template get<ByNode>();
    auto found = byNode.find(node);
    // Only looks up what is already realised; nothing is created.
    return found == byNode.end() ? nullptr : found->Item;
}

// ---- selection ----

template <class T>
void SequentialItemGeneratorBase<T>::ClearSelection()
{
    // Index and pointer are reset before SetSelected runs, so anything it sets off already sees no
    // selection.
    m_SelectedIndex = -1;
    if (m_SelectedItem) {
        IListItem *item = m_SelectedItem;
        m_SelectedItem = nullptr;
        item->SetSelected(false);
    }
}

template <class T>
void SequentialItemGeneratorBase<T>::SelectRealizedIndex(int realizedIndex)
{
    // -1 is a valid request and clears the selection; selecting the current index again does
    // nothing.
    if (realizedIndex < -1 || realizedIndex >= GetRealizedItemCount() || realizedIndex == m_SelectedIndex)
        return;
    if (m_SelectedItem) {
        IListItem *old = m_SelectedItem;
        m_SelectedItem = nullptr;
        old->SetSelected(false);
    }
    // Must be set before GetItem, since RealizeEntry compares against it to select an item it has
    // just made.
    m_SelectedIndex = realizedIndex;
    if (realizedIndex >= 0) {
        // RealizeEntry selects a newly made item itself; an entry whose item
        // cannot be made stays selected without one until it gets one.
        IListItem *item = GetItem(realizedIndex);
        // The index is tested again because creation handlers may have moved the selection; the
        // pointer test avoids selecting a new item twice.
        if (item && m_SelectedIndex == realizedIndex && m_SelectedItem != item) {
            m_SelectedItem = item;
            item->SetSelected(true);
        }
    }
}

template <class T>
bool SequentialItemGeneratorBase<T>::SelectObject(Asset *object)
{
    if (!object) {
        SelectRealizedIndex(-1);
        return true;
    }
    // An object with no ancestor below the host leaves the selection alone, while a child of the
    // host that has no entry gives -1 and clears it.
    if (Asset *child = FindHostChild(object))
        SelectRealizedIndex(GetRealizedIndexForItem(child));
    return true;
}

// ---- sizes ----

template <class T>
Vector3F SequentialItemGeneratorBase<T>::GetRealizedItemSize(int realizedIndex, const Vector3F &viewport,
                                                             const Vector3F &itemSize, const Vector3F &headerSize)
{
    if (realizedIndex < 0 || realizedIndex >= GetRealizedItemCount())
        return Vector3F();
    const RealizedItem &e = m_RealizedItems[static_cast<size_t>(realizedIndex)];
    // A valid size is returned whatever viewport and sizes are passed now, so after they change
    // InvalidateRealizedItemSize must be called to have it worked out again.
    if (!e.SizeValid) {
        const bool header = e.IsHeader;
        const Vector3F size = header ? InternalGetHeaderSize(viewport, itemSize, headerSize, realizedIndex)
                                     : InternalGetItemSize(viewport, itemSize, headerSize, realizedIndex);
        // A handler may have changed the run meanwhile.
        if (realizedIndex >= GetRealizedItemCount())
            return size;
        // Fetched anew because the earlier reference may point at an entry the handler removed.
        // The fields are mutable and not lookup keys, so they are written without modify.
        const RealizedItem &now = m_RealizedItems[static_cast<size_t>(realizedIndex)];
        now.Size = size;
        now.SizeValid = true;
        return size;
    }
    return e.Size;
}

template <class T>
Vector3F SequentialItemGeneratorBase<T>::InternalGetItemSize(const Vector3F &viewport, const Vector3F &itemSize,
                                                             const Vector3F &headerSize, int realizedIndex)
{
    Vector3F size;
    bool handled = false;
    ExtendInternalGetItemSize.invoke(viewport, itemSize, headerSize, realizedIndex, out_param<Vector3F>(&size),
                                     out_param<bool>(&handled));
    // Without a handler that sets the flag, the item size passed in by the caller applies.
    return handled ? size : itemSize;
}

template <class T>
Vector3F SequentialItemGeneratorBase<T>::InternalGetHeaderSize(const Vector3F &viewport, const Vector3F &itemSize,
                                                               const Vector3F &headerSize, int realizedIndex)
{
    Vector3F size;
    bool handled = false;
    ExtendInternalGetHeaderSize.invoke(viewport, itemSize, headerSize, realizedIndex, out_param<Vector3F>(&size),
                                       out_param<bool>(&handled));
    // Falls back to the header size passed in, not the item size.
    return handled ? size : headerSize;
}

template <class T>
void SequentialItemGeneratorBase<T>::InvalidateRealizedItemSize(int realizedIndex)
{
    if (realizedIndex < 0 || realizedIndex >= GetRealizedItemCount())
        return;
    const RealizedItem &e = m_RealizedItems[static_cast<size_t>(realizedIndex)];
    e.Size = Vector3F();
    // This flag is what makes the next GetRealizedItemSize ask the size event again.
    e.SizeValid = false;
}

// ---- script face ----

template <class T>
lodrin::SwigScriptObject SequentialItemGeneratorBase<T>::CreateScriptObject()
{
    // The type tag is a static of its own for each T and starts out null.
    return lodrin::SwigScriptObject{s_pvSwigType, this, 0};
}

} // namespace tavra
