#include "platform/pim/MessageNetwork.h"

#include "platform/clock/Clock.h"
#include "platform/pim/MessageDatabase.h"

#include <sqlite3.h>

#include <pthread.h>

#include <algorithm>
#include <cstdlib>

namespace platform::pim {

namespace {

// A fake clock moves only when a test moves it, so its deadlines are looked at
// again this often.
constexpr auto kFakeClockPoll = std::chrono::milliseconds(10);
// The most a process's exit waits for its sends.
constexpr auto kExitLimit = std::chrono::seconds(2);

} // namespace

MessageNetwork &MessageNetwork::Instance()
{
    // Never destroyed: what runs after the exit handler may still hand it a send,
    // which then waits for the next session (no thread starts once the exit began).
    static MessageNetwork *network = [] {
        auto *made = new MessageNetwork;
        std::atexit(&MessageNetwork::DeliverBeforeExit);
        return made;
    }();
    return *network;
}

void MessageNetwork::Carry(std::string root, std::int64_t message)
{
    {
        std::lock_guard lock(m_mutex);
        m_sends.push_back({std::move(root), message, clock::PerformanceCounter() + kSendDelayNanoseconds});
        ++m_changes;
        if (!m_thread.joinable() && !m_exiting) {
            m_thread = std::jthread([this](std::stop_token stop) { Run(std::move(stop)); });
            pthread_setname_np(m_thread.native_handle(), "message-network");
        }
    }
    m_wake.notify_one();
}

bool MessageNetwork::WaitUntilDelivered(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    return m_idle.wait_for(lock, limit, [this] { return m_sends.empty() && m_inFlight == 0; });
}

void MessageNetwork::Run(std::stop_token stop)
{
    std::unique_lock lock(m_mutex);
    while (!stop.stop_requested()) {
        const std::uint64_t seen = m_changes;
        const auto changed = [this, seen] { return m_changes != seen; };
        if (m_sends.empty()) {
            m_wake.wait(lock, stop, changed);
            continue;
        }
        const auto first = std::min_element(m_sends.begin(), m_sends.end(),
                                             [](const Send &a, const Send &b) { return a.due < b.due; });
        const std::int64_t now = clock::PerformanceCounter();
        // At exit a fake clock that nobody moves any more must not hold a send back.
        if (first->due > now && !(m_exiting && clock::IsFake())) {
            if (clock::IsFake())
                m_wake.wait_for(lock, stop, kFakeClockPoll, changed);
            else
                m_wake.wait_for(lock, stop, std::chrono::nanoseconds(first->due - now), changed);
            continue;
        }
        const Send send = *first;
        m_sends.erase(first);
        ++m_inFlight;
        lock.unlock();
        Deliver(send);
        lock.lock();
        --m_inFlight;
        if (m_sends.empty() && m_inFlight == 0)
            m_idle.notify_all();
    }
}

void MessageNetwork::Deliver(const Send &send)
{
    // The root's own store, not the current one: a test may have moved on to
    // another root meanwhile. A store that is gone has nothing left to send.
    sqlite3 *db = messagedb::OpenExisting(send.root);
    if (!db)
        return;
    messagedb::DeliverSend(db, send.message);
    sqlite3_close(db);
}

void MessageNetwork::DeliverBeforeExit()
{
    MessageNetwork &network = Instance();
    {
        std::lock_guard lock(network.m_mutex);
        network.m_exiting = true;
        ++network.m_changes;
    }
    network.m_wake.notify_one();
    network.WaitUntilDelivered(kExitLimit);
    // Sends still on their way are left to the next session; no thread runs on
    // into the rest of the exit.
    std::jthread thread;
    {
        std::lock_guard lock(network.m_mutex);
        thread = std::move(network.m_thread);
    }
    if (thread.joinable()) {
        thread.request_stop();
        thread.join();
    }
}

} // namespace platform::pim
