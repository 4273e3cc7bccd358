#pragma once
// The emulated network that carries submitted messages: each one leaves the
// outgoing folder for sent items about 300 ms after it was submitted, whether or
// not any session watches the store, and also when the submitting session has
// already closed. One thread per process, asleep while nothing is on its way.
// A process that ends first still hands its sends over (they are waited for at
// exit, then the thread is stopped and joined); a send its process could not carry (it was killed) is delivered by the
// next session that opens or watches the store.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace platform::pim {

class MessageNetwork {
public:
    // How long a send is on its way, by the platform's clock (a fake clock in tests).
    static constexpr std::int64_t kSendDelayNanoseconds = 300'000'000;

    static MessageNetwork &Instance();

    // The message of the store in that device root was just submitted.
    void Carry(std::string root, std::int64_t message);
    // Waits until every send of this process has arrived, at most `limit`; true
    // when none is left on its way.
    bool WaitUntilDelivered(std::chrono::milliseconds limit);

private:
    struct Send {
        std::string root;
        std::int64_t message;
        std::int64_t due; // the platform clock's nanoseconds
    };

    MessageNetwork() = default;
    void Run(std::stop_token stop);
    void Deliver(const Send &send);
    static void DeliverBeforeExit();

    std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::condition_variable m_idle;
    std::vector<Send> m_sends;
    std::size_t m_inFlight = 0; // taken off m_sends, not yet delivered
    std::uint64_t m_changes = 0; // a send added or the exit begun: the thread looks again
    bool m_exiting = false;
    std::jthread m_thread; // stopped and joined at exit, once the sends are handed over
};

} // namespace platform::pim
