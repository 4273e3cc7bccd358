#pragma once
// The message queue of one thread: posted messages in posting order, messages
// sent from other threads (run before anything is returned), the quit request and
// the thread's timers. Any thread posts; only the owning thread takes.
#include "platform/io/UniqueFd.h"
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
    ~MessageQueue();
    MessageQueue(const MessageQueue &) = delete;
    MessageQueue &operator=(const MessageQueue &) = delete;

    uint32_t ThreadId() const { return m_threadId; }
    bool IsCurrentThread() const { return m_threadId == CurrentThreadId(); }

    // The clock messages are stamped with: milliseconds, wrapping at 32 bits.
    static uint32_t Now();

    // Any thread. False once the owning thread has ended. Post stamps the message
    // with the time now; PostMade keeps the time it has (when the input it carries
    // was made, which may be well before this thread read it).
    bool Post(const Message &message);
    bool PostMade(const Message &message);
    void PostQuit(int exitCode);

    // Runs the message on the owning thread, waiting for its result (while waiting,
    // messages sent to the caller's own thread still run, so two threads sending to
    // each other do not deadlock). 0 when the owning thread ends first.
    LRESULT Send(const Message &message);
    // Send that stops waiting after the timeout (ms): false then, or when the owning
    // thread ended first. The message still runs when the owning thread gets to it.
    bool Send(const Message &message, uint32_t timeoutMs, LRESULT &result);

    // Runs the task on the owning thread at its next wait, before any posted message
    // (RunTask waits for it up to the timeout; false then or when the thread ended).
    bool RunTask(std::function<LRESULT()> task, uint32_t timeoutMs, LRESULT &result);
    bool PostTask(std::function<LRESULT()> task);

    // Owning thread only. Get blocks and answers 0 for the quit message, else 1.
    int Get(Message &out, HWND filter, UINT first, UINT last);
    bool Peek(Message &out, HWND filter, UINT first, UINT last, bool remove);
    // Owning thread only. Waits until a message can be taken or the time-out
    // passes, without taking it; true when one can.
    bool WaitForMessage(uint32_t timeoutMs);

    // Owning thread only. A timer makes one WM_TIMER when due and nothing is
    // posted; unretrieved ticks do not pile up.
    void SetTimer(HWND window, uintptr_t id, uint32_t milliseconds, TIMERPROC proc);
    bool KillTimer(HWND window, uintptr_t id);
    void KillTimers(HWND window);
    bool HasTimer(HWND window, uintptr_t id, TIMERPROC proc);

    // Called while taking messages on the owning thread (the input pump). While one
    // is set, waiting also ends when the descriptor turns readable (the display
    // connection); `pending` answers whether input already waits where the descriptor
    // cannot show it (read ahead into a client-side buffer), so that the wait must not
    // block; the pump runs only when it answers yes. Nothing wakes the thread
    // periodically: timers wake it when they are due.
    void SetPump(std::function<void()> pump, int descriptor, std::function<bool()> pending);

    // Ends the current or next wait of the owning thread (any thread).
    void Wake();

    // Waits taken so far that blocked and then woke (for the idle benchmarks).
    uint64_t BlockingWaits() const;

    // Ends the queue: later posts fail and waiting senders get 0.
    void Close();

private:
    using Clock = std::chrono::steady_clock;

    struct Sent {
        Message message;
        std::function<LRESULT()> task; // run instead of the message when set
        LRESULT result = 0;
        bool done = false;
        bool completed = false; // the window's procedure ran (not ended by Close)
        std::shared_ptr<MessageQueue> sender;
    };
    struct Timer {
        HWND window;
        uintptr_t id;
        TIMERPROC proc;
        Clock::duration interval;
        Clock::time_point due;
    };

    bool Enqueue(const std::shared_ptr<Sent> &sent, uint32_t timeoutMs, LRESULT &result);
    bool TakeLocked(Message &out, HWND filter, UINT first, UINT last, bool remove);
    void RunSentMessages();
    static void Complete(const std::shared_ptr<Sent> &sent, LRESULT result, bool completed);
    // Runs the pump when input is known to wait (the connection turned readable, or
    // the last look found some), or, when `ask`, after asking `pending`.
    void RunPump(bool ask);
    // Something is posted, sent, quitting or a timer is due (takes the lock).
    bool HasPostedWork() const;
    // Blocks until woken, the pump's descriptor is readable or the deadline passes.
    // Called with the lock held; returns with it held.
    void Wait(std::unique_lock<std::mutex> &lock, Clock::time_point until);

    const uint32_t m_threadId;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Message> m_posted;
    std::deque<std::shared_ptr<Sent>> m_sent;
    std::vector<Timer> m_timers;
    std::function<void()> m_pump;
    std::function<bool()> m_pending;
    int m_pumpFd = -1;
    platform::io::UniqueFd m_wakeFd; // eventfd: posts end a poll() wait
    bool m_polling = false;  // the owning thread is in poll(); guarded by m_mutex
    bool m_inputDue = true;  // the pump has input to read; owning thread only
    uint64_t m_blockingWaits = 0;
    bool m_quit = false;
    int m_quitCode = 0;
    bool m_closed = false;
};

} // namespace platform::window
