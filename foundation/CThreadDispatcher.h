#pragma once
// A queue of callables that any thread posts to and one thread runs, one entry at
// a time in posting order. Entries carry a dispatch id so that an object can
// cancel whatever it posted before it dies. The dispatcher never decides when
// entries run: it fires its wake signal after each post, and its owner connects
// that to whatever wakes the running thread.
#include "foundation/DispatchEntryPool.h"

#include <boost/multi_index/hashed_index.hpp>
#include <boost/multi_index/member.hpp>
#include <boost/multi_index/sequenced_index.hpp>
#include <boost/multi_index_container.hpp>
#include <boost/signals2/signal.hpp>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

struct DispatchEntry {
    DispatchEntry(uint32_t id, std::function<void()> &&call)
        : dispatchId(id), callable(std::move(call)) {}

    uint32_t dispatchId;
    // Cleared by CancelAll while the entry sits in the (const-element) container.
    mutable bool active = true;
    mutable std::function<void()> callable;
};

class CThreadDispatcher {
public:
    // Slots are held as std::function, which copes with any callable, including
    // capture-less lambdas that boost::function trips the compiler's warnings on.
    using WakeSignal = boost::signals2::signal<void(), boost::signals2::optional_last_value<void>, int,
                                               std::less<int>, std::function<void()>>;

    CThreadDispatcher() = default;
    // Entries still queued are destroyed without running.
    virtual ~CThreadDispatcher() = default;
    CThreadDispatcher(const CThreadDispatcher &) = delete;
    CThreadDispatcher &operator=(const CThreadDispatcher &) = delete;

    // Any thread. Fires the wake signal once, with the queue mutex held, so a
    // slot must not post to or process this dispatcher. Returns the id.
    uint32_t Post(uint32_t dispatchId, std::function<void()> callable);

    // Running thread: takes the oldest entry and runs it if still active. At most
    // one entry per call; callables run with no lock held.
    void ProcessOne();
    // Runs entries until the queue is found empty, including ones posted meanwhile.
    void ProcessAll();

    // Queued entries of that id are dropped unrun when they come up.
    void CancelAll(uint32_t dispatchId);

    // Hands out the counter's value and advances it; safe from any thread, so no
    // two takers share an id (one's CancelAll would drop the other's entries).
    uint32_t NewDispatchId() { return m_nextDispatchId.fetch_add(1, std::memory_order_relaxed); }

    WakeSignal &GetWakeSignal() { return m_wake; }

    // The process-wide dispatcher, seen alike by every module that links the
    // foundation. Register keeps an existing registration and ignores null.
    static void Register(CThreadDispatcher *dispatcher);
    static void Unregister();
    static CThreadDispatcher *Find();
    // Find, or throws std::exception when none is registered.
    static CThreadDispatcher *Current();

protected:
    // Taken by CWorkerThread to wait for work or a stop without missing either.
    std::mutex m_queueMutex;
    std::condition_variable m_condition;
    bool HasEntriesLocked() const { return !m_entries.empty(); }

private:
    struct ById {};
    using EntryContainer = boost::multi_index_container<
        DispatchEntry,
        boost::multi_index::indexed_by<
            boost::multi_index::sequenced<>,
            boost::multi_index::hashed_non_unique<
                boost::multi_index::tag<ById>,
                boost::multi_index::member<DispatchEntry, uint32_t, &DispatchEntry::dispatchId>>>,
        DispatchEntryAllocator<DispatchEntry>>;

    // Removes the oldest entry, handing out its callable and active flag; false
    // when the queue was empty.
    bool TakeOldest(std::function<void()> &callable, bool &active);

    WakeSignal m_wake;
    // Before the queue: it outlives the nodes the queue gives back on destruction.
    DispatchEntryPool m_entryPool;
    EntryContainer m_entries{EntryContainer::ctor_args_list(), DispatchEntryAllocator<DispatchEntry>(&m_entryPool)};
    std::atomic<uint32_t> m_nextDispatchId{0};
};
