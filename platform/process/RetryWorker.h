#pragma once
// A thread of its own for work a busy store may refuse: it tries whenever it is
// woken, and after a refused try it pauses and tries again, until a try takes.
// The pause is short at first (another connection's write ends soon) and doubles
// up to once a second; it runs on the platform clock, so a test's fake clock
// moves it. The owner keeps what is to be done under its own lock and hands it to
// each try; a wake while a try runs or a pause lasts brings one more try after
// the one under way has taken, so nothing handed in is left behind.
//
// Its end stops a try under way (the try is given the stop token and must heed
// it) and a pause at once, and waits for nothing else. Destroy it before what its
// try uses.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

namespace platform::process {

class RetryWorker {
public:
    // One try on the worker's thread: true once the work is done, false when it was
    // refused. `refused` is how many tries of this work were refused before it.
    using Try = std::function<bool(std::stop_token stop, int refused)>;

    static constexpr std::chrono::milliseconds kFirstPause{50};
    static constexpr std::chrono::milliseconds kLastPause{1000};

    explicit RetryWorker(Try attempt);
    ~RetryWorker();
    RetryWorker(const RetryWorker &) = delete;
    RetryWorker &operator=(const RetryWorker &) = delete;

    // There is work: a try comes soon, or after the one under way. Any thread.
    void Wake();
    // Waits until no wake is pending, no try runs and none waits to be made again;
    // false when that takes longer than the time given.
    bool WaitUntilIdle(std::chrono::milliseconds timeout);
    // Waits until `count` pauses have begun (each after a refused try) and returns
    // how many have, fewer when the time given ran out: a test moves a fake clock
    // once the pause it means to end has begun.
    std::size_t WaitForPauses(std::size_t count, std::chrono::milliseconds timeout);

private:
    void Run(std::stop_token stop);
    // False when a stop ended it.
    bool Pause(std::unique_lock<std::mutex> &lock, std::stop_token stop, std::chrono::milliseconds length);

    const Try m_try;
    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    bool m_woken = false;
    // A try runs, or a refused one waits to be made again.
    bool m_busy = false;
    std::size_t m_pauses = 0;
    // Last: it ends (stopped and joined) before what it uses.
    std::jthread m_thread;
};

} // namespace platform::process
