#pragma once
// Runs a refresh on a thread of its own whenever one is asked for, one at a time: a
// request made while a refresh runs is run once after it. The thread starts with the
// first request; the object's end waits for a refresh in hand and drops one only
// asked for, so no refresh outlives its owner.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

namespace Trelin::Services {

class RegistrySync {
public:
    // A refresh that throws is simply not done.
    explicit RegistrySync(std::function<void()> refresh);
    ~RegistrySync();
    RegistrySync(const RegistrySync &) = delete;
    RegistrySync &operator=(const RegistrySync &) = delete;

    void Request();

private:
    void Run(std::stop_token stop);

    std::function<void()> m_refresh;
    std::mutex m_mutex;
    std::condition_variable_any m_wake;
    bool m_requested = false;
    std::jthread m_thread;
};

} // namespace Trelin::Services
