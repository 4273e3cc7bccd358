#pragma once
// Marks messages read in the message store off the UI thread. What is handed in
// while a write runs joins the next write, so a conversation of thousands of
// unread messages is one write, with one change note per message and the unread
// counts published once; the UI thread only hands the identifiers over. Each
// write opens the store of the device root in force on a connection of its own,
// so the UI thread's reads never wait for it.
//
// The process's marker lives in the service registry. Its end stops a write under
// way (nothing of that write is kept) and waits for nothing else, so the shell
// closes at once whatever is being marked.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

#include "platform/pim/MessageTypes.h"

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
    // Waits until nothing is waiting or being written; false when that takes longer
    // than the time given.
    bool WaitUntilDone(std::chrono::milliseconds timeout);
    // Writes made so far.
    std::size_t Writes();

private:
    void Run(std::stop_token stop);

    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    std::vector<platform::pim::EntryId> m_waiting;
    bool m_writing = false;
    std::size_t m_writes = 0;
    // Last: it ends (stopped and joined) before what it uses.
    std::jthread m_thread;
};

} // namespace Trelin::database
