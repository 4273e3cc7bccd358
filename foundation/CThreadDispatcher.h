#pragma once
// A queue of callables that any thread posts to and one thread runs, one entry at
// a time in posting order. Entries carry a dispatch id so that an object can
// cancel whatever it posted before it dies. The dispatcher never decides when
// entries run: it fires its wake signal after each post, and its owner connects
// that to whatever wakes the running thread.
//
// The queue and the signal live in the source file: this header is included by
// most of the tree, and their library headers cost every includer seconds.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "foundation/DispatcherHandle.h"

class CThreadDispatcher {
public:
    // Fired on the posting thread after every post. Slots are connected for the
    // dispatcher's life and run in connection order.
    class WakeSignal {
    public:
        WakeSignal();
        ~WakeSignal();
        WakeSignal(const WakeSignal &) = delete;
        WakeSignal &operator=(const WakeSignal &) = delete;

        void connect(std::function<void()> slot);
        void operator()();

    private:
        struct Slots;
        std::unique_ptr<Slots> m_slots;
    };

    CThreadDispatcher();
    // Entries still queued are destroyed without running; handles taken from it
    // refuse every later post and cancel.
    virtual ~CThreadDispatcher();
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
    // two takers share an id (one's CancelAll would drop the other's entries). The
    // first is 1: 0 is the id of posts that nobody cancels, and what holds an id
    // takes 0 for "none".
    uint32_t NewDispatchId() { return m_nextDispatchId.fetch_add(1, std::memory_order_relaxed); }

    WakeSignal &GetWakeSignal() { return m_wake; }

    // A handle that posts here while this dispatcher lives, and nowhere after.
    DispatcherHandle GetHandle();

    // The process-wide dispatcher, seen alike by every module that links the
    // foundation. Register keeps an existing registration and ignores null.
    static void Register(CThreadDispatcher *dispatcher);
    static void Unregister();
    static CThreadDispatcher *Find();
    // Find, or throws std::exception when none is registered.
    static CThreadDispatcher *Current();
    // A handle to the registered dispatcher, or one that refers to none.
    static DispatcherHandle FindHandle();

protected:
    // Taken by CWorkerThread to wait for work or its stop token without missing either.
    std::mutex m_queueMutex;
    std::condition_variable_any m_condition;
    bool HasEntriesLocked() const;

private:
    struct Queue;

    // Removes the oldest entry, handing out its callable and active flag; false
    // when the queue was empty.
    bool TakeOldest(std::function<void()> &callable, bool &active);

    friend class DispatcherHandle;
    static std::shared_ptr<DispatcherHandle::Life> MakeLife(CThreadDispatcher *owner);
    // Waits for a post or cancel through a handle that is under way, then cuts them off.
    void EndLife();

    std::shared_ptr<DispatcherHandle::Life> m_life;
    WakeSignal m_wake;
    std::unique_ptr<Queue> m_queue;
    std::atomic<uint32_t> m_nextDispatchId{1};
};
