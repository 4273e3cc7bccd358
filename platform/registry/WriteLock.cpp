#include "platform/registry/WriteLock.h"

#include "platform/fs/FileLock.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sched.h>
#include <thread>
#include <unistd.h>

namespace platform::registry {

namespace {

using Clock = std::chrono::steady_clock;

// Where things lie in the lock file. The queue's places are locked, never
// written: a record lock may lie past the end of a file, so the file stays small.
constexpr std::uint64_t kGenerationAt = 0; // 8 bytes
constexpr std::uint64_t kTicketAt = 8;     // 8 bytes, locked while a ticket is taken
constexpr std::uint64_t kAnnounceAt = 16;  // 1 byte, written only for its modification
constexpr std::uint64_t kQueueAt = 1 << 20;
constexpr std::uint64_t kPlaces = 1 << 16;
// The places before a ticket that it waits for; those after it are behind it.
constexpr std::uint64_t kAhead = kPlaces / 2 - 1;

// A writer that stops while holding the lock (stopped, not dead) holds up the
// others no longer than SQLite's own busy timeout would.
constexpr std::chrono::seconds kLockTimeout{10};

std::uint64_t ReadNumber(int fd, std::uint64_t at)
{
    // A file cut short reads as zeros: the number starts again, nothing faults.
    std::uint64_t value = 0;
    return io::UniqueFd::ReadUpToAt(fd, &value, sizeof value, at) == long(sizeof value) ? value : 0;
}

void WriteNumber(int fd, std::uint64_t at, std::uint64_t value)
{
    io::UniqueFd::WriteAllAt(fd, &value, sizeof value, at);
}

struct flock Range(short type, std::uint64_t at, std::uint64_t size)
{
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = off_t(at);
    range.l_len = off_t(size);
    return range;
}

// Takes the range for this open file without waiting; false when another has it.
bool TryTake(int fd, std::uint64_t at, std::uint64_t size)
{
    struct flock range = Range(F_WRLCK, at, size);
    return ::fcntl(fd, F_OFD_SETLK, &range) == 0;
}

void Release(int fd, std::uint64_t at, std::uint64_t size)
{
    struct flock range = Range(F_UNLCK, at, size);
    ::fcntl(fd, F_OFD_SETLK, &range);
}

// Whether another open file holds any part of the range.
bool HeldByAnother(int fd, std::uint64_t at, std::uint64_t size)
{
    struct flock range = Range(F_WRLCK, at, size);
    return ::fcntl(fd, F_OFD_GETLK, &range) == 0 && range.l_type != F_UNLCK;
}

// Whether a ticket ahead of `ticket` is still held: its holder, or a writer still
// waiting for its turn before this one.
bool AnyAhead(int fd, std::uint64_t ticket)
{
    const std::uint64_t first = (ticket + kPlaces - kAhead) % kPlaces;
    if (first + kAhead <= kPlaces)
        return HeldByAnother(fd, kQueueAt + first, kAhead);
    return HeldByAnother(fd, kQueueAt + first, kPlaces - first) ||
           HeldByAnother(fd, kQueueAt, first + kAhead - kPlaces);
}

// Waits, looking again sooner at first: a turn usually comes within a write's time.
class Backoff {
public:
    explicit Backoff(Clock::time_point until) : m_until(until) {}
    // False once the time is up.
    bool Wait()
    {
        if (Clock::now() >= m_until)
            return false;
        if (m_tries++ < 8) {
            sched_yield();
        } else {
            std::this_thread::sleep_for(m_pause);
            m_pause = std::min(m_pause * 2, std::chrono::microseconds(500));
        }
        return true;
    }

private:
    Clock::time_point m_until;
    int m_tries = 0;
    std::chrono::microseconds m_pause{10};
};

} // namespace

std::unique_ptr<WriteLock> WriteLock::Open(const std::string &path)
{
    platform::io::UniqueFd file(platform::fs::OpenLockFile(path));
    if (!file)
        return nullptr;
    return std::unique_ptr<WriteLock>(new WriteLock(std::move(file)));
}

WriteLock::~WriteLock() = default;

bool WriteLock::Lock()
{
    const Clock::time_point until = Clock::now() + kLockTimeout;
    if (!m_threads.try_lock_until(until))
        return false;
    const int fd = m_fd.Get();
    // A ticket, and its place held, in one step: whoever takes the next ticket
    // sees this one ahead of it.
    Backoff forTicket(until);
    while (!TryTake(fd, kTicketAt, 8))
        if (!forTicket.Wait()) {
            m_threads.unlock();
            return false;
        }
    m_ticket = ReadNumber(fd, kTicketAt);
    WriteNumber(fd, kTicketAt, m_ticket + 1);
    const std::uint64_t place = kQueueAt + m_ticket % kPlaces;
    const bool placed = TryTake(fd, place, 1);
    Release(fd, kTicketAt, 8);
    if (!placed) {
        m_threads.unlock();
        return false;
    }
    // The turn comes when no ticket ahead is held: the holder unlocked (or died,
    // and the kernel dropped its locks) and every writer before this one had its turn.
    Backoff forTurn(until);
    while (AnyAhead(fd, m_ticket))
        if (!forTurn.Wait()) {
            Release(fd, place, 1);
            m_threads.unlock();
            return false;
        }
    return true;
}

void WriteLock::Unlock()
{
    Release(m_fd.Get(), kQueueAt + m_ticket % kPlaces, 1);
    m_threads.unlock();
}

std::uint64_t WriteLock::Generation() const
{
    return ReadNumber(m_fd.Get(), kGenerationAt);
}

void WriteLock::BeginWrite()
{
    WriteNumber(m_fd.Get(), kGenerationAt, (ReadNumber(m_fd.Get(), kGenerationAt) + 1) | 1);
}

void WriteLock::EndWrite()
{
    WriteNumber(m_fd.Get(), kGenerationAt, ReadNumber(m_fd.Get(), kGenerationAt) + 1);
}

void WriteLock::Announce()
{
    // Never read: only its modification counts.
    const char byte = 0;
    io::UniqueFd::WriteAllAt(m_fd.Get(), &byte, 1, kAnnounceAt);
}

} // namespace platform::registry
