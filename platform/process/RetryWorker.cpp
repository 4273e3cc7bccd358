/*
 * Repeats one callable on a thread of its own until it reports success, pausing longer after each
 * refusal. Wake sets a flag under the mutex; Run takes the flag, calls the callable with the mutex
 * released, and goes through Pause after a refusal. One condition variable serves the worker and
 * the waiting callers, so changes go out with notify_all and each waiter tests its own predicate.
 */
#include "platform/process/RetryWorker.h"

#include "platform/clock/Clock.h"

#include <algorithm>
#include <cstdint>

namespace platform::process {

namespace {

// Under a fake clock nothing signals its moves: the pause looks at it this often.
constexpr std::chrono::milliseconds kFakeClockLook{5};

} // namespace

RetryWorker::RetryWorker(Try attempt)
    : m_try(std::move(attempt)), m_thread([this](std::stop_token stop) { Run(std::move(stop)); })
{}

RetryWorker::~RetryWorker()
{
    m_thread.request_stop();
    if (m_thread.joinable())
        m_thread.join();
}

void RetryWorker::Wake()
{
    std::lock_guard lock(m_mutex);
    m_woken = true;
    m_changed.notify_all();
}

bool RetryWorker::WaitUntilIdle(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [this] { return !m_woken && !m_busy; });
}

std::size_t RetryWorker::WaitForPauses(std::size_t count, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, timeout, [&] { return m_pauses >= count; });
    return m_pauses;
}

bool RetryWorker::Pause(std::unique_lock<std::mutex> &lock, std::stop_token stop, std::chrono::milliseconds length)
{
    ++m_pauses;
    m_changed.notify_all();
    const std::int64_t until =
        clock::PerformanceCounter() + std::chrono::duration_cast<std::chrono::nanoseconds>(length).count();
    for (;;) {
        const std::int64_t left = until - clock::PerformanceCounter();
        if (left <= 0)
            return true;
        const auto wait = clock::IsFake() ? std::chrono::nanoseconds(kFakeClockLook) : std::chrono::nanoseconds(left);
        // A wake does not cut the pause short: the store it waits for is no freer.
        m_changed.wait_for(lock, stop, wait, [] { return false; });
        if (stop.stop_requested())
            return false;
    }
}

void RetryWorker::Run(std::stop_token stop)
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (!m_changed.wait(lock, stop, [this] { return m_woken; }))
            return;
        std::chrono::milliseconds pause = kFirstPause;
        for (int refused = 0;; ++refused) {
            // Both flags change under one hold of the lock, so WaitUntilIdle cannot see a gap
            // between a wake taken and its try. Clearing before the try keeps a Wake that arrives
            // during it.
            m_woken = false;
            m_busy = true;
            lock.unlock();
            const bool done = m_try(stop, refused);
            lock.lock();
            if (stop.stop_requested())
                return;
            if (done)
                break;
            if (!Pause(lock, stop, pause))
                return;
            // The pauses run 50, 100, 200, 400, 800 and then 1000 ms, as 1600 is capped; the next
            // work starts at 50 again.
            pause = std::min(pause * 2, kLastPause);
        }
        m_busy = false;
        m_changed.notify_all();
    }
}

} // namespace platform::process
