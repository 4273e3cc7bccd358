#include "platform/registry/WriteLock.h"

#include "platform/fs/FileLock.h"

#include <atomic>
#include <cerrno>
#include <pthread.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace platform::registry {

namespace {

constexpr std::uint32_t kMagic = 0x54524C4B; // written last, once the mutex is usable
constexpr std::uint32_t kVersion = 1;
// A writer that stops while holding the lock (stopped, not dead) holds up the
// others no longer than SQLite's own busy timeout would.
constexpr int kLockTimeoutSeconds = 10;

} // namespace

struct WriteLock::Shared {
    std::uint32_t magic;
    std::uint32_t version;
    std::uint64_t generation;
    pthread_mutex_t mutex;
};

namespace {

// Robust: a dead holder's lock passes to the next writer. Priority-inheriting:
// the kernel hands an unlocked mutex straight to its longest waiter instead of
// letting the unlocking thread take it again.
bool InitializeMutex(pthread_mutex_t *mutex)
{
    pthread_mutexattr_t attributes;
    if (pthread_mutexattr_init(&attributes) != 0)
        return false;
    const bool ok = pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED) == 0 &&
                    pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST) == 0 &&
                    pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_INHERIT) == 0 &&
                    pthread_mutex_init(mutex, &attributes) == 0;
    pthread_mutexattr_destroy(&attributes);
    return ok;
}

} // namespace

std::unique_ptr<WriteLock> WriteLock::Open(const std::string &path)
{
    platform::io::UniqueFd file(platform::fs::OpenLockFile(path));
    if (!file)
        return nullptr;
    const int fd = file.Get();
    // Whoever comes first makes the mutex; the others wait here until it is made.
    Shared *shared = nullptr;
    if (platform::fs::Flock(fd, LOCK_EX) == 0) {
        struct stat st;
        if (::fstat(fd, &st) == 0 &&
            (st.st_size >= off_t(sizeof(Shared)) || ::ftruncate(fd, sizeof(Shared)) == 0)) {
            void *mapped = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            if (mapped != MAP_FAILED) {
                shared = static_cast<Shared *>(mapped);
                if (shared->magic != kMagic || shared->version != kVersion) {
                    if (InitializeMutex(&shared->mutex)) {
                        shared->generation = 0;
                        shared->version = kVersion;
                        std::atomic_ref<std::uint32_t>(shared->magic).store(kMagic, std::memory_order_release);
                    } else {
                        ::munmap(mapped, sizeof(Shared));
                        shared = nullptr;
                    }
                }
            }
        }
        ::flock(fd, LOCK_UN);
    }
    if (!shared)
        return nullptr;
    return std::unique_ptr<WriteLock>(new WriteLock(shared, std::move(file)));
}

WriteLock::~WriteLock()
{
    ::munmap(m_shared, sizeof(Shared));
}

bool WriteLock::Lock()
{
    timespec until{};
    clock_gettime(CLOCK_REALTIME, &until);
    until.tv_sec += kLockTimeoutSeconds;
    const int result = pthread_mutex_timedlock(&m_shared->mutex, &until);
    if (result == EOWNERDEAD) {
        // The dead writer's transaction is SQLite's to roll back; its generation
        // stays odd until the next write, so nobody keeps values meanwhile.
        pthread_mutex_consistent(&m_shared->mutex);
        return true;
    }
    return result == 0;
}

void WriteLock::Unlock()
{
    pthread_mutex_unlock(&m_shared->mutex);
}

std::uint64_t WriteLock::Generation() const
{
    return std::atomic_ref<std::uint64_t>(m_shared->generation).load(std::memory_order_acquire);
}

void WriteLock::BeginWrite()
{
    std::atomic_ref<std::uint64_t> generation(m_shared->generation);
    generation.store((generation.load(std::memory_order_relaxed) + 1) | 1, std::memory_order_release);
}

void WriteLock::EndWrite()
{
    std::atomic_ref<std::uint64_t> generation(m_shared->generation);
    generation.store(generation.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

void WriteLock::Announce()
{
    // One byte past the shared block: never read, only its modification counts.
    const char byte = 0;
    io::UniqueFd::WriteAllAt(m_fd.Get(), &byte, 1, sizeof(Shared));
}

} // namespace platform::registry
