#pragma once
// Keeps what a person wrote and did not send (compose's drafts, values by name in
// the shell's settings, HKCU "Software\Qxv\Trelin") off the UI thread: the page
// hands a value over and goes on at once; a thread of its own writes it. A store
// another program holds delays the write (platform's RetryWorker tries again after
// a pause, with whatever was handed in meanwhile, the newest value of each name),
// never the page. Until a value is written, Read answers it, so the page never
// reads back an older one.
//
// Each write opens the registry of the device root in force on a connection of
// its own, so the UI thread's reads of the settings never wait for it. Its end
// lets a write under way finish and waits a moment for one handed in just before
// (a draft kept as the shell closes), then stops.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <stop_token>
#include <string>

#include "services/common/BatchWriter.h"

namespace Trelin::database {

class DraftKeeper {
public:
    // The keeper of the service registry in force, made on first use.
    static DraftKeeper &Instance();

    DraftKeeper();
    ~DraftKeeper();
    DraftKeeper(const DraftKeeper &) = delete;
    DraftKeeper &operator=(const DraftKeeper &) = delete;

    // The value to keep under the name; empty: the name goes. Any thread; returns at once.
    void Keep(const std::u16string &name, const std::u16string &value);
    // The value handed in and not written yet, else the store's (empty when absent).
    std::u16string Read(const std::u16string &name);
    // Waits until nothing is waiting or being written; false when that takes longer
    // than the time given.
    bool WaitUntilDone(std::chrono::milliseconds timeout) { return m_writer.WaitUntilDone(timeout); }
    // Writes the store took so far, and the thread (its system id) that made the last.
    std::size_t Writes() { return m_writer.Writes(); }
    std::uint32_t LastWriter() { return m_writer.LastWriter(); }

private:
    // Handed in and not yet written: the newest value of each name.
    using Drafts = std::map<std::u16string, std::u16string>;

    bool Write(std::stop_token stop, int refused);

    Services::BatchWriter<Drafts> m_writer;
};

} // namespace Trelin::database
