/*
 * Keeps a run of realised entries, with its window and selection, in step with deferred clean-up
 * and with changes in the collection. Marked entries are trimmed from the ends of the run, in
 * timed slices on the dispatcher or at once when forced. Collection signals shift, insert or erase
 * entries or reset the run, and are passed on to listeners afterwards. A removal finishes the
 * pending clean-up first, so both parts share the trimming code. A header carries the same Index
 * as the item it precedes, so a position in the run and an Index are different numbers.
 */
#pragma once
// Deferred clean-up of entries that left the window, and how the run follows the
// collection. Included by SequentialItemGeneratorBase.h only.

namespace tavra {

// ---- clean-up ----

template <class T>
void SequentialItemGeneratorBase<T>::SetPendingCleanup(int realizedIndex, bool pending)
{
    // An index outside the run is silently ignored. The flag only marks the entry; a later pass
    // removes it.
    if (realizedIndex >= 0 && realizedIndex < GetRealizedItemCount())
        m_RealizedItems[static_cast<size_t>(realizedIndex)].PendingCleanup = pending;
}

// Turning this on also flushes what is already marked, because ScheduleCleanup then goes straight
// to CleanupNow.
template <class T>
void SequentialItemGeneratorBase<T>::SetForceImmediateCleanup(bool force)
{
    m_ForceImmediateCleanup = force;
    if (force)
        ScheduleCleanup();
}

// Releases one hold on clean-up. Holds are counted: with two outstanding, the first call leaves 1
// and schedules nothing, the second reaches 0 and schedules the work held back.
template <class T>
void SequentialItemGeneratorBase<T>::HintEnableVirtualization()
{
    TAVRA_ASSERT(m_HintDelayVirtualization > 0);
    --m_HintDelayVirtualization;
    if (m_HintDelayVirtualization == 0)
        ScheduleCleanup();
}

template <class T>
void SequentialItemGeneratorBase<T>::ScheduleCleanup()
{
    // Tested before the hold count, so forced clean-up trims even while a hold is in place.
    if (m_ForceImmediateCleanup) {
        CleanupNow();
        return;
    }
    // At most one slice is outstanding. During a hold nothing is posted; the release that reaches
    // zero calls in here again.
    if (m_CleanupPosted || m_HintDelayVirtualization != 0)
        return;
    // Slices run on the movie's dispatcher, which only a hosted generator has.
    CThreadDispatcher *dispatcher = m_Host ? m_Host->GetDispatcher() : nullptr;
    if (!dispatcher)
        return;
    m_CleanupPosted = true;
    dispatcher->Post(static_cast<uint32_t>(m_DispatchId), [this]() { CleanupSlice(); });
}

// Trims up to one entry from each end per turn. If the last move is too recent it removes nothing
// and tries again in a later slice.
template <class T>
void SequentialItemGeneratorBase<T>::CleanupSlice()
{
    constexpr uint32_t kSliceMilliseconds = 20;
    // Cleared first, or the ScheduleCleanup call at the end would take this slice for one still
    // waiting and return.
    m_CleanupPosted = false;
    const uint32_t start = platform::clock::TickCount();
    if (start - m_LastMoveTime > static_cast<uint32_t>(m_CleanupIdleDelay)) {
        const uint32_t half = static_cast<uint32_t>(m_MaximumItemsPendingCleanup) / 2;
        for (;;) {
            bool removed = false;
            if (m_RealizedItems.size() >= 2 && m_RealizedItems.front().PendingCleanup)
                removed = CleanupHead();
            if (!removed && m_RealizedItems.size() >= 2 && m_RealizedItems.back().PendingCleanup)
                removed = CleanupTail();
            if (!removed)
                break;
            // Past 20 ms the loop goes on only while one side has a backlog above half the
            // maximum. With a maximum of 100, a head index of 51 keeps it running; 50 leaves the
            // decision to the tail side.
            if (platform::clock::TickCount() - start < kSliceMilliseconds)
                continue;
            if (static_cast<uint32_t>(m_HeadIndex) > half)
                continue;
            const size_t size = m_RealizedItems.size();
            if (size == 0)
                break;
            // This count includes the tail entry itself: 60 entries with the tail at 9 give 51.
            if (size - static_cast<size_t>(m_TailIndex) > half)
                continue;
            break;
        }
    }
    if (m_RealizedItems.size() >= 2 && (m_RealizedItems.front().PendingCleanup || m_RealizedItems.back().PendingCleanup))
        ScheduleCleanup();
}

// Drops the first entry unless the window starts there. The rest move down one position, so head
// 2, tail 5 and selection 3 become 1, 4 and 2. A selection at 0 was the dropped entry and is
// cleared.
template <class T>
bool SequentialItemGeneratorBase<T>::CleanupHead()
{
    if (m_RealizedItems.size() < 2 || m_HeadIndex == 0 || m_TailIndex == 0)
        return false;
    // Works by position, so it must precede the erase; afterwards position 0 is another entry.
    VirtualizeEntry(0);
    m_RealizedItems.erase(m_RealizedItems.begin());
    if (--m_SelectedIndex < 0)
        ClearSelection();
    --m_HeadIndex;
    --m_TailIndex;
    return true;
}

// Drops the last entry if it lies behind the tail. No other position changes, so only a selection
// on that entry is affected: with 6 entries and 5 selected, the size becomes 5 and the selection
// is cleared.
template <class T>
bool SequentialItemGeneratorBase<T>::CleanupTail()
{
    const int size = GetRealizedItemCount();
    if (size < 2 || m_TailIndex >= size - 1)
        return false;
    VirtualizeEntry(size - 1);
    m_RealizedItems.pop_back();
    if (m_SelectedIndex >= GetRealizedItemCount())
        ClearSelection();
    return true;
}

// Trims both ends without a time limit and cancels a posted slice. It expects a non-empty run
// whose entries outside the window are marked, as MarkWindow leaves them; an unmarked one would
// stop the loop early and trip the assertions.
template <class T>
void SequentialItemGeneratorBase<T>::CleanupNow()
{
    if (m_CleanupPosted)
        CancelCleanup();
    while (m_RealizedItems.size() > 1 && m_RealizedItems.front().PendingCleanup && CleanupHead()) {
    }
    while (m_RealizedItems.size() > 1 && m_RealizedItems.back().PendingCleanup && CleanupTail()) {
    }
    TAVRA_ASSERT(m_RealizedItems.size() > 0);
    TAVRA_ASSERT(m_HeadIndex == 0);
    AssertTailIsLast();
}

template <class T>
void SequentialItemGeneratorBase<T>::AssertTailIsLast()
{
    // One is added on the left because size() - 1 would wrap for an empty run.
    if (static_cast<size_t>(m_TailIndex) + 1 != m_RealizedItems.size())
        Debug::AssertFailure(u"m_TailIndex == m_RealizedItems.size() - 1", u"" __FILE__, __LINE__);
}

// ---- the collection ----

template <class T>
void SequentialItemGeneratorBase<T>::ConnectCollection()
{
    if (!m_Collection)
        return;
    m_Collection->ItemsAdded.Connect(this, &SequentialItemGeneratorBase::OnItemsAdded);
    m_Collection->ItemsRemoved.Connect(this, &SequentialItemGeneratorBase::OnItemsRemoved);
    m_Collection->ItemsReplaced.Connect(this, &SequentialItemGeneratorBase::OnItemsReplaced);
    m_Collection->ItemsMoved.Connect(this, &SequentialItemGeneratorBase::OnItemsMoved);
    m_Collection->CollectionReset.Connect(this, &SequentialItemGeneratorBase::OnCollectionReset);
}

// Mirrors ConnectCollection; a signal added to one must be added to the other, or a replaced
// collection would go on calling this generator.
template <class T>
void SequentialItemGeneratorBase<T>::DisconnectCollection()
{
    if (!m_Collection)
        return;
    m_Collection->ItemsAdded.Disconnect(this, &SequentialItemGeneratorBase::OnItemsAdded);
    m_Collection->ItemsRemoved.Disconnect(this, &SequentialItemGeneratorBase::OnItemsRemoved);
    m_Collection->ItemsReplaced.Disconnect(this, &SequentialItemGeneratorBase::OnItemsReplaced);
    m_Collection->ItemsMoved.Disconnect(this, &SequentialItemGeneratorBase::OnItemsMoved);
    m_Collection->CollectionReset.Disconnect(this, &SequentialItemGeneratorBase::OnCollectionReset);
}

template <class T>
void SequentialItemGeneratorBase<T>::SetCollection(ICollection<T> *collection)
{
    if (collection == m_Collection.get())
        return;
    // The old handlers must go while m_Collection still names the old collection. Reset comes last
    // so that it runs with the new one in place; null simply leaves nothing connected.
    DisconnectCollection();
    m_Collection = collection;  // takes the new reference, releases the old one
    ConnectCollection();
    Reset();
}

template <class T>
boost::intrusive_ptr<ICollection<T>> SequentialItemGeneratorBase<T>::GetCollection()
{
    return m_Collection;
}

// Releases the entry's item and returns the iterator after it. Item and kind are read before the
// entry is cleared, since the release needs both. Head, tail and selection are left for the caller
// to correct.
template <class T>
typename SequentialItemGeneratorBase<T>::Entry SequentialItemGeneratorBase<T>::RemoveEntry(Entry entry)
{
    IListItem *item = entry->Item;
    const bool header = entry->IsHeader;
    SetEntryItem(entry, nullptr);
    if (header)
        ReleaseHeader(item);
    else
        ReleaseItem(item);
    return m_RealizedItems.erase(entry);
}

// Sets the flag both ways, so an entry back inside the window is unmarked. With head 2 and tail 4
// in a run of 7, positions 0, 1, 5 and 6 are marked.
template <class T>
void SequentialItemGeneratorBase<T>::MarkWindow()
{
    for (size_t i = 0; i < m_RealizedItems.size(); ++i)
        m_RealizedItems[i].PendingCleanup = static_cast<int>(i) < m_HeadIndex || static_cast<int>(i) > m_TailIndex;
}

template <class T>
void SequentialItemGeneratorBase<T>::OnItemsAdded(int start, int count)
{
    if (!m_RealizedItems.empty() && count > 0) {
        const int firstIndex = m_RealizedItems.front().Index;
        const int lastIndex = m_RealizedItems.back().Index;
        // Items added at or before the first realised Index only shift the run; they are not
        // realised here. Those added past the last Index leave it untouched.
        if (start <= firstIndex) {
            for (const RealizedItem &e : m_RealizedItems)
                e.Index += count;
            const RealizedItem &first = m_RealizedItems.front();
            // A leading header can become redundant when the new items directly precede it. Adding
            // 2 at 5 moves a header from 5 to 7, and 5 + 2 == 7 leads to the group check.
            if (HeadersEnabled() && start + count == first.Index && first.IsHeader && GroupCompare(first.Index) == 0) {
                // The first entry leaves: the window and the selection keep naming
                // the entries they named.
                RemoveEntry(m_RealizedItems.begin());
                if (m_HeadIndex > 0)
                    --m_HeadIndex;
                if (m_TailIndex > 0)
                    --m_TailIndex;
                if (m_SelectedIndex == 0)
                    ClearSelection();
                else if (m_SelectedIndex > 0)
                    --m_SelectedIndex;
                MarkWindow();
            }
        } else if (start <= lastIndex) {
            // n is the position of the first entry at or above start. For Index values 3, 3, 4, 5
            // and start 4, n is 2, and adding 2 items gives 3, 3, 6, 7 before the inserts.
            int n = 0;
            while (n < GetRealizedItemCount() && m_RealizedItems[static_cast<size_t>(n)].Index < start)
                ++n;
            for (size_t i = static_cast<size_t>(n); i < m_RealizedItems.size(); ++i)
                m_RealizedItems[i].Index += count;
            // p stays on the same entry during the inserts, so new entries land just before it in
            // ascending order.
            Entry p = m_RealizedItems.begin() + n;
            int added = 0;
            bool selectionGone = false;
            if (HeadersEnabled()) {
                for (int i = start; i < start + count; ++i) {
                    if (GroupCompare(i) != 0) {
                        m_RealizedItems.insert(p, RealizedItem(i, true));
                        ++added;
                    }
                    m_RealizedItems.insert(p, RealizedItem(i, false));
                    ++added;
                }
                // The entry after the new items has a new predecessor, so it may need a header or
                // lose the one it has.
                const int j = start + count;
                const int compare = GroupCompare(j);
                if (compare != 0 && !p->IsHeader) {
                    m_RealizedItems.insert(p, RealizedItem(j, true));
                    ++added;
                } else if (compare == 0 && p->IsHeader) {
                    // Compared before the positions are corrected, while n and m_SelectedIndex
                    // still use the same numbering.
                    selectionGone = m_SelectedIndex == n;
                    RemoveEntry(p);
                    --added;
                }
            } else {
                for (int k = 0; k < count; ++k)
                    m_RealizedItems.insert(p, RealizedItem(start + k, false));
                added = count;
            }
            // Head, tail and selection keep naming their entries; new entries that
            // land outside the window wait for clean-up like the rest there.
            if (m_HeadIndex >= n)
                m_HeadIndex += added;
            // With head 1, tail 4, n 3 and 2 added, head stays and tail becomes 6, so the new
            // entries join the window.
            if (m_TailIndex >= n)
                m_TailIndex += added;
            if (selectionGone)
                ClearSelection();
            else if (m_SelectedIndex >= n)
                m_SelectedIndex += added;
            MarkWindow();
        }
    }
    ItemsAdded.invoke(start, count);
}

template <class T>
void SequentialItemGeneratorBase<T>::OnItemsRemoved(int start, int count)
{
    if (!m_RealizedItems.empty() && count > 0) {
        // Afterwards the window spans the whole run, so its ends need not be tracked through the
        // erasing.
        CleanupNow();
        TAVRA_ASSERT(m_HeadIndex == 0);
        AssertTailIsLast();
        // Iterators of this run stay valid while other entries come and go.
        Entry selected = m_SelectedIndex >= 0 && m_SelectedIndex < GetRealizedItemCount()
                             ? m_RealizedItems.begin() + m_SelectedIndex
                             : m_RealizedItems.end();
        bool selectionGone = false;
        Entry p = m_RealizedItems.end();
        const int end = start + count;
        for (Entry It = m_RealizedItems.begin(); It != m_RealizedItems.end();) {
            // A header shares its item's Index, so both leave together.
            if (It->Index >= start && It->Index < end) {
                if (It == selected) {
                    selectionGone = true;
                    selected = m_RealizedItems.end();
                }
                It = RemoveEntry(It);
                continue;
            }
            // Removing 2 at 4 gives end 6: entries 4 and 5 go, and 6 becomes 4.
            if (It->Index >= end) {
                It->Index -= count;
                TAVRA_ASSERT(It->Index < GetCount());
                if (p == m_RealizedItems.end())
                    p = It;
            }
            ++It;
        }
        // p is the first entry past the gap. Its predecessor changed, so its header is checked
        // again, unless p now leads the run.
        if (p != m_RealizedItems.end() && p != m_RealizedItems.begin() && HeadersEnabled()) {
            const int compare = GroupCompare(p->Index);
            if (compare != 0 && !p->IsHeader) {
                m_RealizedItems.insert(p, RealizedItem(p->Index, true));
            } else if (compare == 0 && p->IsHeader) {
                if (p == selected) {
                    selectionGone = true;
                    selected = m_RealizedItems.end();
                }
                RemoveEntry(p);
            }
        }
        // The window is found again by counting marked entries at each end. Five entries with one
        // marked at each end give head 1 and tail 3.
        int front = 0;
        while (front < GetRealizedItemCount() && m_RealizedItems[static_cast<size_t>(front)].PendingCleanup)
            ++front;
        int back = 0;
        while (back < GetRealizedItemCount() - front &&
               m_RealizedItems[m_RealizedItems.size() - 1 - static_cast<size_t>(back)].PendingCleanup)
            ++back;
        m_HeadIndex = m_RealizedItems.empty() ? 0 : front;
        m_TailIndex = m_RealizedItems.empty() ? 0 : GetRealizedItemCount() - 1 - back;
        // The iterator becomes a position only now, after the last insert or erase that could
        // shift it.
        if (selectionGone)
            ClearSelection();
        else if (selected != m_RealizedItems.end())
            m_SelectedIndex = static_cast<int>(selected - m_RealizedItems.begin());
    }
    ItemsRemoved.invoke(start, count);
}

// Even a single replaced item resets the run, and listeners are told afterwards.
template <class T>
void SequentialItemGeneratorBase<T>::OnItemsReplaced(int start, int count)
{
    Reset();
    ItemsReplaced.invoke(start, count);
}

template <class T>
void SequentialItemGeneratorBase<T>::OnItemsMoved(int from, int to, int count)
{
    Reset();
    ItemsMoved.invoke(from, to, count);
}

template <class T>
void SequentialItemGeneratorBase<T>::OnCollectionReset()
{
    Reset();
    CollectionReset.invoke();
}

} // namespace tavra
