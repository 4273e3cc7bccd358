#pragma once
// The one thread of the process that runs HTTP transfers (libcurl's multi
// interface). Callers hand it transfers to start and closed ones to drop; it
// sleeps while nothing is running.
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace platform::net {

class Transfer;

class TransferThread {
public:
    // Made on first use, stopped at process exit.
    static TransferThread &Instance();

    TransferThread(const TransferThread &) = delete;
    TransferThread &operator=(const TransferThread &) = delete;
    ~TransferThread();

    void Start(std::shared_ptr<Transfer> transfer);
    // A closed transfer: its connection goes.
    void Drop(std::shared_ptr<Transfer> transfer);
    // Something asked for attention (a paused transfer may resume).
    void Wake();

    void SetTrustedAuthorities(std::string pemFile);

private:
    struct Engine;

    TransferThread();
    void Run(std::stop_token stop);

    std::mutex m_mutex;
    std::vector<std::shared_ptr<Transfer>> m_starting;
    std::vector<std::shared_ptr<Transfer>> m_dropping;
    std::string m_authorities;
    std::unique_ptr<Engine> m_engine;
    std::jthread m_thread;
};

} // namespace platform::net
