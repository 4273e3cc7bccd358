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
    // Never destroyed: its thread may still sleep in it while the process ends.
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
        if (!m_thread.joinable()) {
            m_thread = std::thread([this] { Run(); });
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

void MessageNetwork::Run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_sends.empty()) {
            m_wake.wait(lock);
            continue;
        }
        const auto first = std::min_element(m_sends.begin(), m_sends.end(),
                                             [](const Send &a, const Send &b) { return a.due < b.due; });
        const std::int64_t now = clock::PerformanceCounter();
        // At exit a fake clock that nobody moves any more must not hold a send back.
        if (first->due > now && !(m_exiting && clock::IsFake())) {
            if (clock::IsFake())
                m_wake.wait_for(lock, kFakeClockPoll);
            else
                m_wake.wait_for(lock, std::chrono::nanoseconds(first->due - now));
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
    }
    network.m_wake.notify_one();
    network.WaitUntilDelivered(kExitLimit);
}

} // namespace platform::pim
