#include "services/common/DelayedCalls.h"

#include "foundation/CThreadDispatcher.h"

namespace Trelin::Services {

DelayedCalls::DelayedCalls() : m_dispatcher(CThreadDispatcher::Current()->GetHandle())
{
    m_dispatchId = m_dispatcher.NewDispatchId();
}

DelayedCalls::~DelayedCalls()
{
    {
        std::lock_guard lock(m_mutex);
        m_calls.clear();
    }
    // The stop wakes the thread's wait; joined here, before the dispatch id goes.
    if (m_thread.joinable()) {
        m_thread.request_stop();
        m_thread.join();
    }
    m_dispatcher.CancelAll(m_dispatchId);
}

void DelayedCalls::After(std::chrono::milliseconds delay, std::function<void()> call)
{
    {
        std::lock_guard lock(m_mutex);
        m_calls.emplace(std::chrono::steady_clock::now() + delay, std::move(call));
        if (!m_thread.joinable())
            m_thread = std::jthread([this](std::stop_token stop) { Run(stop); });
    }
    m_changed.notify_all();
}

void DelayedCalls::CancelAll()
{
    {
        std::lock_guard lock(m_mutex);
        m_calls.clear();
    }
    m_dispatcher.CancelAll(m_dispatchId);
}

std::size_t DelayedCalls::Waiting()
{
    std::lock_guard lock(m_mutex);
    return m_calls.size();
}

void DelayedCalls::Run(std::stop_token stop)
{
    std::unique_lock lock(m_mutex);
    while (!stop.stop_requested()) {
        if (m_calls.empty()) {
            m_changed.wait(lock, stop, [this] { return !m_calls.empty(); });
            continue;
        }
        const auto due = m_calls.begin()->first;
        if (std::chrono::steady_clock::now() < due) {
            // Woken early by a sooner call (the map changed) or by the stop.
            m_changed.wait_until(lock, stop, due, [this, due] { return m_calls.empty() || m_calls.begin()->first != due; });
            continue;
        }
        std::function<void()> call = std::move(m_calls.begin()->second);
        m_calls.erase(m_calls.begin());
        // Posted under the lock, so CancelAll cannot miss a call between the two.
        m_dispatcher.Post(m_dispatchId, std::move(call));
    }
}

} // namespace Trelin::Services
