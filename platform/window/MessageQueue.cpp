/*
 * Gives each thread that asks for one a queue of posted messages, sent work, timers and a quit
 * request, guarded by that queue's own mutex. Posting or sending adds an entry and calls Wake. On
 * the owning thread, Get, Peek and WaitForMessage run sent work first, then the input pump, then
 * look for something to take; Get and WaitForMessage sleep in Wait when there is nothing. A sender
 * sleeps on its own queue rather than the receiver's, so it can still run work sent to it
 * meanwhile. When a thread ends, its queue is closed, which releases the senders still waiting.
 */
#include "platform/window/MessageQueue.h"

#include "platform/window/WindowTable.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <unordered_map>

namespace platform::window {
namespace {

struct Queues {
    std::mutex mutex;
    std::unordered_map<uint32_t, std::weak_ptr<MessageQueue>> byThread;
};

Queues &AllQueues()
{
    static Queues *queues = new Queues; // outlives every thread's queue
    return *queues;
}

uint32_t TickNow()
{
    // Cut to 32 bits, the count wraps about every 49.7 days, so compare two times by their
    // unsigned difference.
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

bool Matches(const Message &message, HWND filter, UINT first, UINT last)
{
    // With a filter set, messages that carry a null window are passed over too.
    if (filter && message.hwnd != filter)
        return false;
    if (first == 0 && last == 0)
        return true;
    return message.message >= first && message.message <= last;
}

// Ends the thread's queue with the thread: its windows go, senders stop waiting.
struct ThreadQueue {
    std::shared_ptr<MessageQueue> queue;
    ~ThreadQueue()
    {
        if (!queue)
            return;
        WindowTable::Instance().DropWindowsOf(queue.get());
        // Closing comes before the map entry goes, so whoever still holds this queue finds that
        // posting fails. The erase runs while the thread still owns its id, so it cannot remove
        // the entry of a later thread given the same number.
        queue->Close();
        Queues &all = AllQueues();
        std::lock_guard lock(all.mutex);
        all.byThread.erase(queue->ThreadId());
    }
};

thread_local ThreadQueue t_queue;

} // namespace

uint32_t MessageQueue::CurrentThreadId()
{
    static thread_local const uint32_t id = static_cast<uint32_t>(syscall(SYS_gettid));
    return id;
}

std::shared_ptr<MessageQueue> MessageQueue::Current()
{
    if (!t_queue.queue) {
        auto queue = std::make_shared<MessageQueue>(CurrentThreadId());
        Queues &all = AllQueues();
        std::lock_guard lock(all.mutex);
        // The map holds only a weak pointer; the thread-local one keeps the queue alive, so a
        // lookup does not extend a thread's queue beyond its last user.
        all.byThread[queue->ThreadId()] = queue;
        t_queue.queue = std::move(queue);
    }
    return t_queue.queue;
}

std::shared_ptr<MessageQueue> MessageQueue::ForThread(uint32_t threadId)
{
    Queues &all = AllQueues();
    std::lock_guard lock(all.mutex);
    auto found = all.byThread.find(threadId);
    return found == all.byThread.end() ? nullptr : found->second.lock();
}

MessageQueue::MessageQueue(uint32_t threadId)
    : m_threadId(threadId), m_wakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

MessageQueue::~MessageQueue() = default;

void MessageQueue::Wake()
{
    bool polling;
    {
        // Callers add their entry and release the mutex before calling this. The owner either saw
        // the entry before sleeping or has already set m_polling, in which case the eventfd is
        // needed: a condition variable cannot end a poll.
        std::lock_guard lock(m_mutex);
        polling = m_polling;
    }
    m_wake.notify_all();
    if (polling && m_wakeFd) {
        const uint64_t one = 1;
        m_wakeFd.WriteAll(&one, sizeof one);
    }
}

uint64_t MessageQueue::BlockingWaits() const
{
    std::lock_guard lock(m_mutex);
    return m_blockingWaits;
}

void MessageQueue::Wait(std::unique_lock<std::mutex> &lock, Clock::time_point until)
{
    ++m_blockingWaits;
    // Without a display descriptor there is nothing to poll, so the condition variable is enough.
    // It may wake for no reason; callers loop and look again.
    if (m_pumpFd < 0 || !m_wakeFd) {
        if (until == Clock::time_point::max())
            m_wake.wait(lock);
        else
            m_wake.wait_until(lock, until);
        return;
    }
    // The display connection and the wake descriptor together: input and posts both
    // end the wait, and nothing else does until the next timer is due.
    m_polling = true;
    const int displayFd = m_pumpFd;
    // m_polling was set under the lock, so a Wake from here on writes to the eventfd. The count
    // stays there until read, so a write that lands before ppoll starts still ends it at once.
    lock.unlock();
    pollfd fds[2] = {{m_wakeFd.Get(), POLLIN, 0}, {displayFd, POLLIN, 0}};
    timespec timeout{};
    timespec *timeoutPointer = nullptr;
    if (until != Clock::time_point::max()) {
        // A timer may already be overdue; clamping to zero makes ppoll return at once, where a
        // negative timeout would be an error. With 1.5 s left, ns is 1500000000, which splits into
        // 1 s and 500000000 ns.
        const auto left = std::max(Clock::duration::zero(), until - Clock::now());
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        timeout.tv_sec = static_cast<time_t>(ns / 1000000000);
        timeout.tv_nsec = static_cast<long>(ns % 1000000000);
        timeoutPointer = &timeout;
    }
    ppoll(fds, 2, timeoutPointer, nullptr);
    // A hang-up or error counts as input, so that the pump runs and meets it. If a signal
    // interrupts ppoll, revents keeps its initial 0 and the caller simply loops.
    if (fds[1].revents & (POLLIN | POLLHUP | POLLERR))
        m_inputDue = true;
    if (fds[0].revents & POLLIN) {
        uint64_t count;
        // Reading resets the eventfd's count; left unread, it would make every later ppoll return
        // immediately.
        m_wakeFd.ReadUpTo(&count, sizeof count);
    }
    lock.lock();
    m_polling = false;
}

uint32_t MessageQueue::Now()
{
    return TickNow();
}

bool MessageQueue::Post(const Message &message)
{
    Message stamped = message;
    stamped.time = TickNow();
    return PostMade(stamped);
}

bool MessageQueue::PostMade(const Message &message)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_closed)
            return false;
        m_posted.push_back(message);
    }
    Wake();
    return true;
}

void MessageQueue::PostQuit(int exitCode)
{
    {
        std::lock_guard lock(m_mutex);
        // The quit request is a flag, not an entry: a second call before it is taken only replaces
        // the exit code.
        m_quit = true;
        m_quitCode = exitCode;
    }
    Wake();
}

LRESULT MessageQueue::Send(const Message &message)
{
    LRESULT result = 0;
    Send(message, UINT32_MAX, result);
    return result;
}

bool MessageQueue::Send(const Message &message, uint32_t timeoutMs, LRESULT &result)
{
    auto sent = std::make_shared<Sent>();
    sent->message = message;
    sent->message.time = TickNow();
    return Enqueue(sent, timeoutMs, result);
}

bool MessageQueue::RunTask(std::function<LRESULT()> task, uint32_t timeoutMs, LRESULT &result)
{
    // On the owning thread the task runs right here, ahead of work already queued and without
    // regard to the timeout.
    if (IsCurrentThread()) {
        result = task();
        return true;
    }
    auto sent = std::make_shared<Sent>();
    sent->task = std::move(task);
    return Enqueue(sent, timeoutMs, result);
}

bool MessageQueue::PostTask(std::function<LRESULT()> task)
{
    // The sender stays null, which tells Complete that nobody waits.
    auto sent = std::make_shared<Sent>();
    sent->task = std::move(task);
    {
        std::lock_guard lock(m_mutex);
        if (m_closed)
            return false;
        m_sent.push_back(sent);
    }
    Wake();
    return true;
}

bool MessageQueue::Enqueue(const std::shared_ptr<Sent> &sent, uint32_t timeoutMs, LRESULT &result)
{
    // The caller's queue is made here if it has none, since the caller sleeps on it. The done,
    // result and completed fields are guarded by that queue's mutex, not the receiver's. A send to
    // the caller's own thread also works: the entry lands in the queue that the loop below
    // empties.
    std::shared_ptr<MessageQueue> self = Current();
    sent->sender = self;
    {
        std::lock_guard lock(m_mutex);
        if (m_closed)
            return false;
        m_sent.push_back(sent);
    }
    Wake();

    const bool forever = timeoutMs == UINT32_MAX;
    const Clock::time_point until = forever ? Clock::time_point::max() : Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock lock(self->m_mutex);
    while (!sent->done) {
        if (!self->m_sent.empty()) {
            // Released because the work run here may post or send to this very queue, and the
            // mutex is not recursive.
            lock.unlock();
            self->RunSentMessages();
            lock.lock();
            continue;
        }
        if (forever) {
            self->m_wake.wait(lock);
        } else if (self->m_wake.wait_until(lock, until) == std::cv_status::timeout && !sent->done) {
            // The receiver still shares ownership of the entry, so a late completion writes there
            // and not into the caller's result.
            return false;
        }
    }
    result = sent->result;
    return sent->completed;
}

void MessageQueue::Complete(const std::shared_ptr<Sent> &sent, LRESULT result, bool completed)
{
    if (!sent->sender)
        return; // a posted task: nobody waits
    MessageQueue &sender = *sent->sender;
    {
        std::lock_guard lock(sender.m_mutex);
        sent->result = result;
        sent->done = true;
        sent->completed = completed;
    }
    sender.m_wake.notify_all();
    // The sender may be a thread that waits in poll() for its own messages.
    sender.Wake();
}

void MessageQueue::RunSentMessages()
{
    for (;;) {
        std::shared_ptr<Sent> sent;
        {
            std::lock_guard lock(m_mutex);
            if (m_sent.empty())
                return;
            sent = std::move(m_sent.front());
            m_sent.pop_front();
        }
        // Run without the lock and after leaving the queue, so a window procedure may send or take
        // messages itself; a nested call carries on with the next entry instead of repeating this
        // one.
        const Message &m = sent->message;
        const LRESULT result = sent->task ? sent->task() : WindowTable::Instance().Call(m.hwnd, m.message, m.wParam, m.lParam);
        Complete(sent, result, true);
    }
}

void MessageQueue::RunPump(bool ask)
{
    std::function<void()> pump;
    std::function<bool()> pending;
    {
        // Copied so that both callbacks run without the lock and may post to this queue.
        std::lock_guard lock(m_mutex);
        pump = m_pump;
        pending = m_pending;
    }
    if (!pump)
        return;
    // A pump with nothing to read still costs the display library several reads of
    // the connection, and so does asking: a message taken while nothing else waits (a
    // pointer move, sixty a second) asks once, before the thread sleeps, not again
    // after it wakes.
    const bool due = m_inputDue || !pending || (ask && pending());
    // Cleared before the pump runs, so that input noticed by a nested wait inside the pump is not
    // forgotten.
    m_inputDue = false;
    if (due)
        pump();
}

bool MessageQueue::HasPostedWork() const
{
    std::lock_guard lock(m_mutex);
    if (!m_posted.empty() || !m_sent.empty() || m_quit)
        return true;
    const Clock::time_point now = Clock::now();
    return std::any_of(m_timers.begin(), m_timers.end(), [&](const Timer &timer) { return timer.due <= now; });
}

bool MessageQueue::TakeLocked(Message &out, HWND filter, UINT first, UINT last, bool remove)
{
    for (auto it = m_posted.begin(); it != m_posted.end(); ++it) {
        if (Matches(*it, filter, first, last)) {
            out = *it;
            if (remove)
                m_posted.erase(it);
            return true;
        }
    }
    // The quit request comes after everything posted before it and ignores filters.
    if (m_quit) {
        out = Message{nullptr, WM_QUIT, static_cast<WPARAM>(m_quitCode), 0, TickNow()};
        if (remove)
            m_quit = false;
        return true;
    }
    const Clock::time_point now = Clock::now();
    Timer *due = nullptr;
    for (Timer &timer : m_timers) {
        if (timer.due > now)
            continue;
        if (!Matches(Message{timer.window, WM_TIMER, 0, 0, 0}, filter, first, last))
            continue;
        // Of several due timers the most overdue one goes first, so a short interval cannot keep a
        // longer one from its turn.
        if (!due || timer.due < due->due)
            due = &timer;
    }
    if (!due)
        return false;
    out = Message{due->window, WM_TIMER, due->id, reinterpret_cast<LPARAM>(due->proc), TickNow()};
    // Counted from now, not from the missed time: a 10 ms timer due at 100 and taken at 135 is
    // next due at 145, and the ticks between are dropped. A look without removal leaves it due.
    if (remove)
        due->due = now + due->interval;
    return true;
}

int MessageQueue::Get(Message &out, HWND filter, UINT first, UINT last)
{
    for (;;) {
        RunSentMessages();
        RunPump(HasPostedWork());
        std::unique_lock lock(m_mutex);
        // Work may have been sent while the pump ran, and it must run before a posted message is
        // returned.
        if (!m_sent.empty())
            continue;
        if (TakeLocked(out, filter, first, last, true))
            return out.message == WM_QUIT ? 0 : 1;

        // Input read ahead of the descriptor must be taken before blocking.
        if (m_pending) {
            auto pending = m_pending;
            // The callback runs unlocked, so anything may arrive meanwhile; hence the second look
            // at the queue below. A timer that falls due in that gap needs no check, as Wait then
            // returns at once.
            lock.unlock();
            const bool waiting = pending();
            lock.lock();
            m_inputDue = m_inputDue || waiting;
            if (waiting || !m_sent.empty() || !m_posted.empty() || m_quit)
                continue;
        }

        Clock::time_point until = Clock::time_point::max();
        for (const Timer &timer : m_timers)
            until = std::min(until, timer.due);
        Wait(lock, until);
    }
}

bool MessageQueue::WaitForMessage(uint32_t timeoutMs)
{
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        RunSentMessages();
        RunPump(HasPostedWork());
        std::unique_lock lock(m_mutex);
        if (!m_sent.empty())
            continue;
        Message next;
        // Looks without removing, so the message, quit request or due timer is still there for the
        // next Get or Peek.
        if (TakeLocked(next, nullptr, 0, 0, false))
            return true;
        if (m_pending) {
            auto pending = m_pending;
            lock.unlock();
            const bool waiting = pending();
            lock.lock();
            m_inputDue = m_inputDue || waiting;
            if (waiting || !m_sent.empty() || !m_posted.empty() || m_quit)
                continue;
        }
        // Checked only after a full look at the queue, so a timeout of 0 still finds a message
        // that is ready.
        if (Clock::now() >= until)
            return false;
        Clock::time_point wake = until;
        for (const Timer &timer : m_timers)
            wake = std::min(wake, timer.due);
        Wait(lock, wake);
    }
}

bool MessageQueue::Peek(Message &out, HWND filter, UINT first, UINT last, bool remove)
{
    RunSentMessages();
    // A loop that peeks between frames never waits: it asks every time.
    RunPump(true);
    std::lock_guard lock(m_mutex);
    return TakeLocked(out, filter, first, last, remove);
}

void MessageQueue::SetTimer(HWND window, uintptr_t id, uint32_t milliseconds, TIMERPROC proc)
{
    // As on the device, shorter intervals are raised to 10 ms so that a 0 ms
    // timer cannot starve the loop.
    const Clock::duration interval = std::chrono::milliseconds(std::max<uint32_t>(milliseconds, 10));
    std::lock_guard lock(m_mutex);
    for (Timer &timer : m_timers) {
        // Setting an existing window and id pair again restarts its countdown instead of adding a
        // second timer.
        if (timer.window == window && timer.id == id) {
            timer.proc = proc;
            timer.interval = interval;
            timer.due = Clock::now() + interval;
            return;
        }
    }
    m_timers.push_back(Timer{window, id, proc, interval, Clock::now() + interval});
}

bool MessageQueue::KillTimer(HWND window, uintptr_t id)
{
    std::lock_guard lock(m_mutex);
    auto it = std::find_if(m_timers.begin(), m_timers.end(),
                           [&](const Timer &timer) { return timer.window == window && timer.id == id; });
    if (it == m_timers.end())
        return false;
    // Ticks are made from this list when taken and are not stored as posted messages, so erasing
    // the timer also withdraws a tick that is already due.
    m_timers.erase(it);
    return true;
}

void MessageQueue::KillTimers(HWND window)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_timers, [&](const Timer &timer) { return timer.window == window; });
}

bool MessageQueue::HasTimer(HWND window, uintptr_t id, TIMERPROC proc)
{
    std::lock_guard lock(m_mutex);
    return std::any_of(m_timers.begin(), m_timers.end(), [&](const Timer &timer) {
        // The procedure must match as well: once SetTimer has replaced it under the same id,
        // asking for the old one gives false.
        return timer.window == window && timer.id == id && timer.proc == proc;
    });
}

void MessageQueue::SetPump(std::function<void()> pump, int descriptor, std::function<bool()> pending)
{
    std::lock_guard lock(m_mutex);
    m_pump = std::move(pump);
    m_pumpFd = descriptor;
    m_pending = std::move(pending);
}

void MessageQueue::Close()
{
    std::deque<std::shared_ptr<Sent>> waiting;
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        // Moved out so that Complete runs after this mutex is released; it locks the sender's
        // mutex, and holding both could deadlock. Posted tasks among them are dropped without
        // running.
        waiting.swap(m_sent);
        m_posted.clear();
        m_timers.clear();
        m_pump = nullptr;
        m_pending = nullptr;
        m_pumpFd = -1;
    }
    for (const auto &sent : waiting)
        Complete(sent, 0, false);
}

} // namespace platform::window
