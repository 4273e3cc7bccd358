#include "foundation/CThreadDispatcher.h"

#include "foundation/DispatchEntryPool.h"
#include "platform/process/ProcessSlot.h"

#include <boost/multi_index/hashed_index.hpp>
#include <boost/multi_index/member.hpp>
#include <boost/multi_index/sequenced_index.hpp>
#include <boost/multi_index_container.hpp>
#include <boost/signals2/signal.hpp>

#include <exception>

namespace {

struct DispatchEntry {
    DispatchEntry(uint32_t id, std::function<void()> &&call) : dispatchId(id), callable(std::move(call)) {}

    uint32_t dispatchId;
    // Cleared by CancelAll while the entry sits in the (const-element) container.
    mutable bool active = true;
    mutable std::function<void()> callable;
};

struct ById {};

// The registration lives in the platform library so that the engine's and the
// shell's copies of this code share it. Key 0 is the only key the system uses.
std::atomic<void *> &RegistrySlot()
{
    static std::atomic<void *> &slot = platform::process::ProcessSlot("CThreadDispatcher/0");
    return slot;
}

} // namespace

// Slots are held as std::function, which copes with any callable, including
// capture-less lambdas that boost::function trips the compiler's warnings on.
struct CThreadDispatcher::WakeSignal::Slots {
    boost::signals2::signal<void(), boost::signals2::optional_last_value<void>, int, std::less<int>,
                            std::function<void()>>
        signal;
};

CThreadDispatcher::WakeSignal::WakeSignal() : m_slots(std::make_unique<Slots>()) {}

CThreadDispatcher::WakeSignal::~WakeSignal() = default;

void CThreadDispatcher::WakeSignal::connect(std::function<void()> slot)
{
    m_slots->signal.connect(std::move(slot));
}

void CThreadDispatcher::WakeSignal::operator()()
{
    m_slots->signal();
}

struct CThreadDispatcher::Queue {
    using Entries = boost::multi_index_container<
        DispatchEntry,
        boost::multi_index::indexed_by<
            boost::multi_index::sequenced<>,
            boost::multi_index::hashed_non_unique<
                boost::multi_index::tag<ById>,
                boost::multi_index::member<DispatchEntry, uint32_t, &DispatchEntry::dispatchId>>>,
        DispatchEntryAllocator<DispatchEntry>>;

    // Before the entries: it outlives the nodes they give back on destruction.
    DispatchEntryPool pool;
    Entries entries{Entries::ctor_args_list(), DispatchEntryAllocator<DispatchEntry>(&pool)};
};

CThreadDispatcher::CThreadDispatcher() : m_life(MakeLife(this)), m_queue(std::make_unique<Queue>()) {}

CThreadDispatcher::~CThreadDispatcher()
{
    EndLife();
}

bool CThreadDispatcher::HasEntriesLocked() const
{
    return !m_queue->entries.empty();
}

uint32_t CThreadDispatcher::Post(uint32_t dispatchId, std::function<void()> callable)
{
    std::lock_guard lock(m_queueMutex);
    m_queue->entries.emplace_back(dispatchId, std::move(callable));
    m_wake();
    m_condition.notify_all();
    return dispatchId;
}

bool CThreadDispatcher::TakeOldest(std::function<void()> &callable, bool &active)
{
    std::lock_guard lock(m_queueMutex);
    if (m_queue->entries.empty())
        return false;
    const DispatchEntry &oldest = m_queue->entries.front();
    active = oldest.active;
    // Moved out even when cancelled: the callable's captures are destroyed after
    // the lock is released, since their destructors may cancel or post here.
    callable = std::move(oldest.callable);
    m_queue->entries.pop_front();
    return true;
}

void CThreadDispatcher::ProcessOne()
{
    std::function<void()> callable;
    bool active = false;
    if (TakeOldest(callable, active) && active && callable)
        callable();
}

void CThreadDispatcher::ProcessAll()
{
    for (;;) {
        std::function<void()> callable;
        bool active = false;
        if (!TakeOldest(callable, active))
            return;
        if (active && callable)
            callable();
    }
}

void CThreadDispatcher::CancelAll(uint32_t dispatchId)
{
    std::lock_guard lock(m_queueMutex);
    auto range = m_queue->entries.get<ById>().equal_range(dispatchId);
    for (auto it = range.first; it != range.second; ++it)
        it->active = false;
}

void CThreadDispatcher::Register(CThreadDispatcher *dispatcher)
{
    if (!dispatcher)
        return;
    void *expected = nullptr;
    RegistrySlot().compare_exchange_strong(expected, dispatcher, std::memory_order_acq_rel);
}

void CThreadDispatcher::Unregister()
{
    RegistrySlot().store(nullptr, std::memory_order_release);
}

CThreadDispatcher *CThreadDispatcher::Find()
{
    return static_cast<CThreadDispatcher *>(RegistrySlot().load(std::memory_order_acquire));
}

CThreadDispatcher *CThreadDispatcher::Current()
{
    CThreadDispatcher *dispatcher = Find();
    if (!dispatcher)
        throw std::exception();
    return dispatcher;
}
