/*
 * Keeps a bounded table of connections, each marked busy or idle by the thread that serves it. A
 * new connection on a full table evicts the longest idle one; the evicted slot stays listed, but
 * uncounted, until its thread calls Release.
 */
#include "platform/window/PeerSlots.h"

#include <sys/socket.h>

#include <cerrno>

namespace platform::window {
namespace {

// A request that has arrived but not been taken yet: its connection is about to be busy.
bool HasInput(int fd)
{
    char byte;
    // Peeking leaves the byte for the serving thread; a closed peer gives 0 and so counts as idle.
    const ssize_t got = recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return got > 0;
}

} // namespace

bool PeerSlots::Take(int fd, std::uint64_t &slot)
{
    std::lock_guard lock(m_mutex);
    if (m_slots.size() - m_dropped >= m_capacity) {
        Slot *oldest = nullptr;
        for (auto &[id, candidate] : m_slots)
            if (!candidate.busy && !candidate.dropped && !HasInput(candidate.fd) &&
                (!oldest || candidate.idleSince < oldest->idleSince))
                oldest = &candidate;
        if (!oldest)
            return false;
        oldest->dropped = true;
        ++m_dropped;
        // Only shut down, not closed: the descriptor still belongs to its thread.
        shutdown(oldest->fd, SHUT_RDWR);
    }
    slot = m_next++;
    // Starts busy, so it cannot be evicted before its first SetIdle.
    m_slots.emplace(slot, Slot{fd, true, false, Clock::now()});
    return true;
}

void PeerSlots::SetIdle(std::uint64_t slot)
{
    std::lock_guard lock(m_mutex);
    if (auto found = m_slots.find(slot); found != m_slots.end()) {
        found->second.busy = false;
        found->second.idleSince = Clock::now();
    }
}

void PeerSlots::SetBusy(std::uint64_t slot)
{
    std::lock_guard lock(m_mutex);
    if (auto found = m_slots.find(slot); found != m_slots.end())
        found->second.busy = true;
}

void PeerSlots::Release(std::uint64_t slot)
{
    std::lock_guard lock(m_mutex);
    if (auto found = m_slots.find(slot); found != m_slots.end()) {
        // Both numbers fall together, so Count stays the same: 5 - 1 becomes 4 - 0.
        if (found->second.dropped)
            --m_dropped;
        m_slots.erase(found);
    }
}

std::size_t PeerSlots::Count() const
{
    std::lock_guard lock(m_mutex);
    return m_slots.size() - m_dropped;
}

} // namespace platform::window
