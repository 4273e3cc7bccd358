#pragma once
// The connections a window server serves at once, each on a thread of its own.
// Their number is bounded, so that peers cannot tie up threads without end; when
// every slot is taken, a new connection takes the slot of the peer that has been
// idle (between requests) the longest, which is dropped. Peers that only hold
// connections open can therefore never keep a new one (a second instance
// handing over its command line) out; while every connection is busy with a
// request, a new one is refused.
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>

namespace platform::window {

class PeerSlots {
public:
    explicit PeerSlots(std::size_t capacity) : m_capacity(capacity) {}
    PeerSlots(const PeerSlots &) = delete;
    PeerSlots &operator=(const PeerSlots &) = delete;

    // A slot for the connected socket; false when every slot is busy. A dropped
    // peer's socket is shut down, so that its thread's read ends and it releases.
    bool Take(int fd, std::uint64_t &slot);
    // The connection waits for its next request / is handling one.
    void SetIdle(std::uint64_t slot);
    void SetBusy(std::uint64_t slot);
    // Its thread is done with the socket (before closing it).
    void Release(std::uint64_t slot);

    std::size_t Count() const;

private:
    using Clock = std::chrono::steady_clock;
    struct Slot {
        int fd;
        bool busy;
        bool dropped;
        Clock::time_point idleSince;
    };

    const std::size_t m_capacity;
    mutable std::mutex m_mutex;
    std::map<std::uint64_t, Slot> m_slots;
    std::size_t m_dropped = 0; // slots shut down whose threads have not released yet
    std::uint64_t m_next = 1;
};

} // namespace platform::window
