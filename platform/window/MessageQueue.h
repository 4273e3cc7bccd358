#pragma once
// The message queue of one thread: posted messages in posting order, messages
// sent from other threads (run before anything is returned), the quit request and
// the thread's timers. Any thread posts; only the owning thread takes.
#include "platform/window/WindowTypes.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::window {

class MessageQueue : public std::enable_shared_from_this<MessageQueue> {
public:
    // The calling thread's queue, made on first use and closed when the thread ends.
    static std::shared_ptr<MessageQueue> Current();
    // The queue of a live thread that has one, else null.
    static std::shared_ptr<MessageQueue> ForThread(uint32_t threadId);
    // The calling thread's id, as PostThreadMessage takes it.
    static uint32_t CurrentThreadId();

    explicit MessageQueue(uint32_t threadId);
    MessageQueue(const MessageQueue &) = delete;
    MessageQueue &operator=(const MessageQueue &) = delete;

    uint32_t ThreadId() const { return m_threadId; }
    bool IsCurrentThread() const { return m_threadId == CurrentThreadId(); }

    // Any thread. False once the owning thread has ended.
    bool Post(const Message &message);
    void PostQuit(int exitCode);

    // Runs the message on the owning thread, waiting for its result (while waiting,
    // messages sent to the caller's own thread still run, so two threads sending to
    // each other do not deadlock). 0 when the owning thread ends first.
    LRESULT Send(const Message &message);

    // Owning thread only. Get blocks and answers 0 for the quit message, else 1.
    int Get(Message &out, HWND filter, UINT first, UINT last);
    bool Peek(Message &out, HWND filter, UINT first, UINT last, bool remove);

    // Owning thread only. A timer makes one WM_TIMER when due and nothing is
    // posted; unretrieved ticks do not pile up.
    void SetTimer(HWND window, uintptr_t id, uint32_t milliseconds, TIMERPROC proc);
    bool KillTimer(HWND window, uintptr_t id);
    void KillTimers(HWND window);
    bool HasTimer(HWND window, uintptr_t id, TIMERPROC proc);

    // Called while taking messages on the owning thread (the input pump). While one
    // is set, waiting wakes at least every few milliseconds to run it.
    void SetPump(std::function<void()> pump);

    // Ends the queue: later posts fail and waiting senders get 0.
    void Close();

private:
    using Clock = std::chrono::steady_clock;

    struct Sent {
        Message message;
        LRESULT result = 0;
        bool done = false;
        std::shared_ptr<MessageQueue> sender;
    };
    struct Timer {
        HWND window;
        uintptr_t id;
        TIMERPROC proc;
        Clock::duration interval;
        Clock::time_point due;
    };

    bool TakeLocked(Message &out, HWND filter, UINT first, UINT last, bool remove);
    void RunSentMessages();
    static void Complete(const std::shared_ptr<Sent> &sent, LRESULT result);
    void RunPump();

    const uint32_t m_threadId;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Message> m_posted;
    std::deque<std::shared_ptr<Sent>> m_sent;
    std::vector<Timer> m_timers;
    std::function<void()> m_pump;
    bool m_quit = false;
    int m_quitCode = 0;
    bool m_closed = false;
};

} // namespace platform::window
