#pragma once
// Calls that run on the UI thread after a delay: one waiting thread keeps the due
// times and posts each call to the UI dispatcher when it is due, under the
// schedule's own dispatch id. CancelAll (and destruction) drops every call not run yet.
// Calls due after the dispatcher it was made with has gone are dropped.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <stop_token>
#include <thread>

#include "foundation/DispatcherHandle.h"

namespace Trelin::Services {

class DelayedCalls {
public:
    DelayedCalls();
    ~DelayedCalls();
    DelayedCalls(const DelayedCalls &) = delete;
    DelayedCalls &operator=(const DelayedCalls &) = delete;

    void After(std::chrono::milliseconds delay, std::function<void()> call);
    void CancelAll();
    // Calls waiting for their time (not yet posted).
    std::size_t Waiting();

private:
    void Run(std::stop_token stop);

    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    std::multimap<std::chrono::steady_clock::time_point, std::function<void()>> m_calls;
    DispatcherHandle m_dispatcher;
    std::uint32_t m_dispatchId = 0;
    std::jthread m_thread;
};

} // namespace Trelin::Services
