/*
 * Lets handles reach a dispatcher only while it exists. Handles and dispatcher share one Life
 * record, and each handle operation checks its pointer and acts under its lock. Destruction clears
 * the pointer under that same lock.
 */
#include "foundation/DispatcherHandle.h"

#include "foundation/CThreadDispatcher.h"

#include <mutex>

// Shared by the dispatcher and every handle taken from it; the dispatcher clears
// the pointer, under the lock, as it is destroyed.
struct DispatcherHandle::Life {
    explicit Life(CThreadDispatcher *owner) : dispatcher(owner) {}

    std::mutex lock;
    CThreadDispatcher *dispatcher;
};

template <class Action>
bool DispatcherHandle::WithDispatcher(Action &&action) const
{
    if (!m_life)
        return false;
    std::lock_guard guard(m_life->lock);
    if (!m_life->dispatcher)
        return false;
    // The lock stays held throughout the action and is not recursive, so a wake slot fired by Post
    // must not use a handle to the same dispatcher.
    action(*m_life->dispatcher);
    return true;
}

bool DispatcherHandle::Post(uint32_t dispatchId, std::function<void()> callable) const
{
    return WithDispatcher([&](CThreadDispatcher &dispatcher) { dispatcher.Post(dispatchId, std::move(callable)); });
}

bool DispatcherHandle::CancelAll(uint32_t dispatchId) const
{
    return WithDispatcher([&](CThreadDispatcher &dispatcher) { dispatcher.CancelAll(dispatchId); });
}

uint32_t DispatcherHandle::NewDispatchId() const
{
    uint32_t id = 0;
    WithDispatcher([&](CThreadDispatcher &dispatcher) { id = dispatcher.NewDispatchId(); });
    return id;
}

bool DispatcherHandle::IsAlive() const
{
    // The answer can be outdated on return; to post, rely on Post's own result.
    return WithDispatcher([](CThreadDispatcher &) {});
}

std::shared_ptr<DispatcherHandle::Life> CThreadDispatcher::MakeLife(CThreadDispatcher *owner)
{
    return std::make_shared<DispatcherHandle::Life>(owner);
}

void CThreadDispatcher::EndLife()
{
    // Must run before the queue is destroyed, since an action under way may still be using it.
    std::lock_guard guard(m_life->lock);
    m_life->dispatcher = nullptr;
}

DispatcherHandle CThreadDispatcher::GetHandle()
{
    return DispatcherHandle(m_life);
}

DispatcherHandle CThreadDispatcher::FindHandle()
{
    CThreadDispatcher *dispatcher = Find();
    return dispatcher ? dispatcher->GetHandle() : DispatcherHandle();
}
