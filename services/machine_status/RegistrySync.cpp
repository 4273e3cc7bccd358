/*
 * Request sets a flag under the mutex and wakes the thread, which clears the flag and refreshes.
 */
#include "services/machine_status/RegistrySync.h"

namespace Trelin::Services {

RegistrySync::RegistrySync(std::function<void()> refresh) : m_refresh(std::move(refresh)) {}

RegistrySync::~RegistrySync()
{
    if (m_thread.joinable()) {
        m_thread.request_stop();
        m_thread.join();
    }
}

void RegistrySync::Request()
{
    {
        std::lock_guard lock(m_mutex);
        m_requested = true;
        if (!m_thread.joinable())
            m_thread = std::jthread([this](std::stop_token stop) { Run(std::move(stop)); });
    }
    m_wake.notify_one();
}

void RegistrySync::Run(std::stop_token stop)
{
    std::unique_lock lock(m_mutex);
    // The wait also returns true for a pending request after a stop, so the stop is tested
    // separately to drop it.
    while (m_wake.wait(lock, stop, [this] { return m_requested; }) && !stop.stop_requested()) {
        // Cleared before the refresh, so a request made during it sets the flag again.
        m_requested = false;
        // Released so that Request does not block while a refresh runs.
        lock.unlock();
        try {
            m_refresh();
        } catch (...) {
        }
        lock.lock();
    }
}

} // namespace Trelin::Services
