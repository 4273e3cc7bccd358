#include "platform/registry/WriteLock.h"

#include "platform/fs/FileLock.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sched.h>
#include <thread>
#include <unistd.h>

namespace platform::registry {

namespace {

using Clock = std::chrono::steady_clock;

// Where things lie in the lock file. The queue's places are locked, never
// written: a record lock may lie past the end of a file, so the file stays small.
constexpr std::uint64_t kGenerationAt = 0;  // 8 bytes
constexpr std::uint64_t kTicketAt = 8;      // 8 bytes, locked while a ticket is taken
constexpr std::uint64_t kAnnounceAt = 16;   // 1 byte, written only for its modification
constexpr std::uint64_t kBlockTableAt = 64; // the shared block's holders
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
    // One process at a time joins the block, so two never make one each.
    std::unique_ptr<platform::fs::SealedBlock> block;
    if (platform::fs::Flock(file.Get(), LOCK_EX) == 0) {
        block = platform::fs::SealedBlock::Join(file.Get(), kBlockTableAt);
        if (block && block->Made())
            std::atomic_ref<std::uint64_t>(*static_cast<std::uint64_t *>(block->Data()))
                .store(ReadNumber(file.Get(), kGenerationAt), std::memory_order_release);
        platform::fs::Flock(file.Get(), LOCK_UN);
    }
    return std::unique_ptr<WriteLock>(new WriteLock(std::move(file), std::move(block)));
}

WriteLock::WriteLock(platform::io::UniqueFd fd, std::unique_ptr<platform::fs::SealedBlock> block)
    : m_fd(std::move(fd)), m_block(std::move(block))
{}

WriteLock::~WriteLock() = default;

std::uint64_t *WriteLock::SharedGeneration() const
{
    return m_block ? static_cast<std::uint64_t *>(m_block->Data()) : nullptr;
}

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
    if (std::uint64_t *shared = SharedGeneration())
        return std::atomic_ref<std::uint64_t>(*shared).load(std::memory_order_acquire);
    return ReadNumber(m_fd.Get(), kGenerationAt);
}

void WriteLock::SetGeneration(std::uint64_t generation)
{
    WriteNumber(m_fd.Get(), kGenerationAt, generation);
    if (std::uint64_t *shared = SharedGeneration())
        std::atomic_ref<std::uint64_t>(*shared).store(generation, std::memory_order_release);
}

void WriteLock::BeginWrite()
{
    SetGeneration((Generation() + 1) | 1);
}

void WriteLock::EndWrite()
{
    SetGeneration(Generation() + 1);
}

void WriteLock::Announce()
{
    // Never read: only its modification counts.
    const char byte = 0;
    io::UniqueFd::WriteAllAt(m_fd.Get(), &byte, 1, kAnnounceAt);
}

} // namespace platform::registry
