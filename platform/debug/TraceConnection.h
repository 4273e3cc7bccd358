#pragma once
// The device-connectivity trace stream: bytes sent one way, over TCP, to a desktop
// listener on this machine. Loopback only: the trace holds whatever the system
// logs, so it never leaves the machine. Sending never waits for the network: the
// bytes are queued (up to a bound; what does not fit is dropped whole) and a
// thread of the connection connects and sends them. A refused or lost connection
// closes the stream for good and later sends are dropped at once.
#include "platform/io/UniqueFd.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

namespace platform::debug {

class TraceConnection {
public:
    enum class State { Connecting, Connected, Closed };

    static constexpr size_t kDefaultLimit = 1 << 20;

    // Starts connecting at once. A host that is not a loopback address
    // ("127.x.y.z", "::1", "localhost") is refused: the connection starts closed.
    TraceConnection(const std::string &host, uint16_t port, size_t limit = kDefaultLimit);
    // Sends what is still queued while the peer takes it, then closes.
    ~TraceConnection();
    TraceConnection(const TraceConnection &) = delete;
    TraceConnection &operator=(const TraceConnection &) = delete;

    // Queues the bytes as one piece: all of them or, when closed or when they would
    // pass the bound, none (false).
    bool Send(const void *data, size_t size);

    State GetState() const;
    // Without taking the lock: for senders that skip their work once it is closed.
    bool IsClosed() const noexcept { return m_closed.load(std::memory_order_acquire); }
    // Waits until the connection has left Connecting; for tests and start-up.
    State WaitUntilSettled() const;
    size_t Pending() const;
    size_t Dropped() const;

    static bool IsLoopback(const std::string &host);

private:
    void Run(std::stop_token stop, std::string host, uint16_t port);
    void Close(std::unique_lock<std::mutex> &lock);

    mutable std::mutex m_mutex;
    mutable std::condition_variable_any m_changed;
    std::deque<std::string> m_queue;
    size_t m_pending = 0;
    size_t m_dropped = 0;
    const size_t m_limit;
    State m_state = State::Connecting;
    std::atomic<bool> m_closed{false};
    io::UniqueFd m_socket;
    std::stop_token m_stop; // the thread's: sends are refused once it is requested
    std::jthread m_thread;
};

} // namespace platform::debug
