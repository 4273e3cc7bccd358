#pragma once
// Keeps the device status's unread SMS and e-mail counts on the message store's for
// as long as it lives (the shell's machine status holds one). Every write of the
// store publishes them after its commit, but that publish is lost when the
// registry stays busy past its time-out or the writer ends between the two. This
// counts the store when made and after every commit of any process (the store's
// change watch), and writes each count the device status does not hold yet, again
// after a pause until the registry takes it (RetryWorker). A count set from outside
// stays until the store changes.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/process/RetryWorker.h"

struct sqlite3;

namespace platform::pim {

class ChangeWatch;

class UnreadCountFollower {
public:
    // Counts the store of the device root in force (made from its seed when the
    // device has none yet) and publishes the counts before it returns, so the
    // device shows them from the start; then follows on threads of its own.
    UnreadCountFollower();
    // After it returns nothing is written; a registry write under way ends first.
    ~UnreadCountFollower();
    UnreadCountFollower(const UnreadCountFollower &) = delete;
    UnreadCountFollower &operator=(const UnreadCountFollower &) = delete;

private:
    struct Counts {
        std::uint32_t sms = 0;
        std::uint32_t email = 0;
        bool operator==(const Counts &) const = default;
    };
    // Through a connection that sees the latest commit; false when they cannot be read.
    bool Take(sqlite3 *db);
    // True once the device status holds both.
    static bool Publish(const Counts &counts);
    // One try at what was taken last; true when nothing is left to write.
    bool PublishTaken();
    // The worker's try.
    bool Retry(int refused);

    std::mutex m_mutex;
    // Taken from the store and not yet in the device status.
    std::optional<Counts> m_taken;
    // After what its try uses, before the watch that wakes it.
    process::RetryWorker m_worker;
    std::unique_ptr<ChangeWatch> m_watch;
};

} // namespace platform::pim
