#pragma once
// The registry file's write lock, shared by every process that opens the file,
// and the file's change generation.
//
// Writers queue for the lock in order of arrival: an unlock hands the lock to
// the writer that has waited longest, so a process writing in a tight loop
// cannot keep another one out (SQLite's own busy handling sleeps and retries,
// and lets one writer win again and again). A holder that dies frees the lock
// for the next writer; its transaction was never committed or is complete.
//
// The generation changes around every write, so a process can keep values it
// read for as long as the generation stays the same, whoever writes. After
// every write the lock file is also written to (Announce), so that watchers
// can wait for a change of that file instead of looking at the registry
// again and again.
//
// Nothing of the lock file is mapped: it lies in the device root, where a copy
// over the root may cut it. The lock is the kernel's: record locks of the open
// file (which die with their process), one byte for each place in the queue.
// The generation is written to the file (pread and pwrite: a cut reads as 0,
// values read again) and kept for quick reading in a block of memory the
// processes share that nobody can cut (platform::fs::SealedBlock).
#include "platform/fs/SealedBlock.h"
#include "platform/io/UniqueFd.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace platform::registry {

class WriteLock {
public:
    // Opens (creating, mode 0600) the lock file; null when it cannot be used.
    static std::unique_ptr<WriteLock> Open(const std::string &path);
    ~WriteLock();
    WriteLock(const WriteLock &) = delete;
    WriteLock &operator=(const WriteLock &) = delete;

    // Blocks until this thread holds the lock; false when it cannot be taken or
    // its holder keeps it for more than ten seconds (the write then goes ahead
    // and meets SQLite's own busy handling).
    bool Lock();
    void Unlock();

    // Odd while a write is in progress (or its writer died inside it): values
    // read then must not be kept.
    std::uint64_t Generation() const;
    // Around a write, with the lock held.
    void BeginWrite();
    void EndWrite();
    // After a write has committed: wakes whoever watches the lock file for
    // modification (inotify IN_MODIFY).
    void Announce();

private:
    WriteLock(platform::io::UniqueFd fd, std::unique_ptr<platform::fs::SealedBlock> block);
    std::uint64_t *SharedGeneration() const;
    void SetGeneration(std::uint64_t generation);

    platform::io::UniqueFd m_fd;                        // the lock file, opened through the door
    std::unique_ptr<platform::fs::SealedBlock> m_block; // null: the file alone
    std::timed_mutex m_threads;                         // the threads of this process, one at a time
    std::uint64_t m_ticket = 0;                         // the holder's place in the queue
};

// Holds a WriteLock (or nothing, for a null one) for a scope.
class WriteLockScope {
public:
    explicit WriteLockScope(WriteLock *lock) : m_lock(lock && lock->Lock() ? lock : nullptr) {}
    ~WriteLockScope()
    {
        if (m_lock)
            m_lock->Unlock();
    }
    WriteLockScope(const WriteLockScope &) = delete;
    WriteLockScope &operator=(const WriteLockScope &) = delete;

private:
    WriteLock *m_lock;
};

} // namespace platform::registry
