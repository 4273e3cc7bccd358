#include "foundation/CThreadDispatcher.h"

#include "platform/process/ProcessSlot.h"

#include <exception>

namespace {

// The registration lives in the platform library so that the engine's and the
// shell's copies of this code share it. Key 0 is the only key the system uses.
std::atomic<void *> &RegistrySlot()
{
    static std::atomic<void *> &slot = platform::process::ProcessSlot("CThreadDispatcher/0");
    return slot;
}

} // namespace

uint32_t CThreadDispatcher::Post(uint32_t dispatchId, std::function<void()> callable)
{
    std::lock_guard lock(m_queueMutex);
    m_entries.emplace_back(dispatchId, std::move(callable));
    m_wake();
    m_condition.notify_all();
    return dispatchId;
}

bool CThreadDispatcher::TakeOldest(std::function<void()> &callable, bool &active)
{
    std::lock_guard lock(m_queueMutex);
    if (m_entries.empty())
        return false;
    const DispatchEntry &oldest = m_entries.front();
    active = oldest.active;
    // Moved out even when cancelled: the callable's captures are destroyed after
    // the lock is released, since their destructors may cancel or post here.
    callable = std::move(oldest.callable);
    m_entries.pop_front();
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
    auto range = m_entries.get<ById>().equal_range(dispatchId);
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
