#pragma once
// Marks messages read in the message store off the UI thread. What is handed in
// while a write runs joins the next write, so a conversation of thousands of
// unread messages is one write, with one change note per message and the unread
// counts published once; the UI thread only hands the identifiers over. Each
// write opens the store of the device root in force on a connection of its own,
// so the UI thread's reads never wait for it.
//
// A batch the store does not take (another writer holds it past its busy time-out,
// or the write fails) is kept and tried again after a pause (platform's
// RetryWorker), with whatever was handed in meanwhile, until it is written: a batch
// handed over is never dropped while the marker lives.
//
// The process's marker lives in the service registry. Its end stops a write under
// way (nothing of that write is kept), also one waiting for a busy store, and
// waits for nothing else, so the shell closes at once whatever is being marked.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <stop_token>
#include <vector>

#include "platform/pim/MessageTypes.h"
#include "services/common/BatchWriter.h"

namespace Trelin::database {

class ReadMarker {
public:
    // The marker of the service registry in force, made on first use.
    static ReadMarker &Instance();

    ReadMarker();
    ~ReadMarker();
    ReadMarker(const ReadMarker &) = delete;
    ReadMarker &operator=(const ReadMarker &) = delete;

    // Any thread; returns at once.
    void Mark(std::vector<platform::pim::EntryId> messages);
    // Waits until nothing is waiting, being written or kept to be tried again; false
    // when that takes longer than the time given.
    bool WaitUntilDone(std::chrono::milliseconds timeout) { return m_writer.WaitUntilDone(timeout); }
    // Writes the store took so far.
    std::size_t Writes() { return m_writer.Writes(); }
    // The thread (its system id) that made the last write the store took; 0 before
    // the first. The UI thread never writes.
    std::uint32_t LastWriter() { return m_writer.LastWriter(); }

private:
    // One try at the batch with what was handed in since, on the worker's thread;
    // true once the store took it.
    bool Write(std::stop_token stop, int refused);

    // Taken from what is waiting and not written yet: the writer's thread alone uses it.
    std::vector<platform::pim::EntryId> m_batch;
    // What is waiting to be marked. Last: it ends (stopped and joined) before what it uses.
    Services::BatchWriter<std::vector<platform::pim::EntryId>> m_writer;
};

} // namespace Trelin::database
