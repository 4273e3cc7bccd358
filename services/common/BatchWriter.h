#pragma once
// What a service hands over to be written to a store, written off the UI thread in
// batches: callers change what is pending under the writer's lock and go on at
// once; a thread of its own (platform's RetryWorker) takes what is pending under the
// same lock and writes it. A write the store refuses (another writer holds it, or it
// fails) is tried again after a pause, with whatever was handed in meanwhile, until
// the store takes it. The service says what is pending (`Pending`, a list or the
// newest value of each name) and how a try writes it; this keeps it, its lock, the
// count of writes taken and the thread that made the last (the UI thread never
// writes), and says them in the log under the service's name.
//
// Its end stops a try under way (the try is given the stop token and must heed it)
// and waits for nothing else: destroy it before what the service's try uses.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <stop_token>
#include <string>
#include <utility>

#include "platform/debug/DebugOutput.h"
#include "platform/process/RetryWorker.h"
#include "platform/text/Utf.h"
#include "platform/window/Window.h"

namespace Trelin::Services {

template <class Pending>
class BatchWriter {
public:
    // One try on the writer's thread: true once the store took what it wrote, false
    // when it was refused. `refused` is how many tries were refused before it.
    using Write = platform::process::RetryWorker::Try;

    // `name` begins each line it logs.
    BatchWriter(std::string name, Write write) : m_name(std::move(name)), m_worker(std::move(write)) {}
    BatchWriter(const BatchWriter &) = delete;
    BatchWriter &operator=(const BatchWriter &) = delete;

    // Changes what is pending (`change(Pending &)`) and wakes the writer. Any thread;
    // returns at once.
    template <class Change>
    void Hand(Change change)
    {
        {
            std::lock_guard lock(m_mutex);
            change(m_pending);
        }
        m_worker.Wake();
    }
    // What `use(Pending &)` makes of what is pending, under the lock: a read of a value
    // not written yet, or a try taking its batch. Answered by value: nothing of what
    // is pending is reached once the lock is let go.
    template <class Use>
    auto Locked(Use use)
    {
        std::lock_guard lock(m_mutex);
        return use(m_pending);
    }

    // On the writer's thread, when the store took a write: counted, with the thread,
    // and said (`what`, then the thread and the try).
    void Took(const std::string &what, int refused)
    {
        const std::uint32_t writer = platform::window::GetCurrentThreadId();
        {
            std::lock_guard lock(m_mutex);
            ++m_writes;
            m_lastWriter = writer;
        }
        Say(what + " (thread " + std::to_string(writer) + ", try " + std::to_string(refused + 1) + ")");
    }
    // On the writer's thread, when the store refused a try: said for the first refusal
    // of a batch only, so a store held for minutes does not fill the log.
    void Refused(const std::string &why, int refused)
    {
        if (refused == 0)
            Say(why);
    }

    // Waits until nothing is pending, being written or kept to be tried again; false
    // when that takes longer than the time given.
    bool WaitUntilDone(std::chrono::milliseconds timeout) { return m_worker.WaitUntilIdle(timeout); }
    // Writes the store took so far.
    std::size_t Writes() { return Read(m_writes); }
    // The thread (its system id) that made the last write the store took; 0 before
    // the first.
    std::uint32_t LastWriter() { return Read(m_lastWriter); }

private:
    template <class Field>
    Field Read(const Field &field)
    {
        std::lock_guard lock(m_mutex);
        return field;
    }
    void Say(const std::string &text) { platform::debug::Write(platform::text::FromUtf8(m_name + ": " + text + "\n")); }

    const std::string m_name;
    std::mutex m_mutex;
    Pending m_pending{};
    std::size_t m_writes = 0;
    std::uint32_t m_lastWriter = 0;
    // Last: it ends (stopped and joined) before what it uses.
    platform::process::RetryWorker m_worker;
};

} // namespace Trelin::Services
