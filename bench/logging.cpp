// Cost of one log entry, from creation to delivery, per number of listeners.
#include "foundation/CoreConLogListener.h"
#include "foundation/DebugOutputLogListener.h"
#include "foundation/IScopedLog.h"
#include "foundation/LogEntry.h"
#include "foundation/LogManager.h"
#include "foundation/RegistryKey.h"
#include "platform/debug/DebugOutput.h"
#include "platform/fs/DeviceRoot.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

using Bstrlib::BString;
using namespace Trelin::Log;

// Takes the entry and keeps its length, so the delivery is not optimised away.
class CountingListener final : public ILogListener {
public:
    void Write(boost::posix_time::ptime, std::int32_t, BString, BString text) override { units += text.length(); }
    long units = 0;
};

// formatted picks which of the two arrays is registered. listeners must not exceed 3, the length
// of both arrays, because the loop indexes them unchecked.
void LogEntries(benchmark::State &state, int listeners, bool formatted)
{
    LogManager manager;
    CountingListener counting[3];
    DebugOutputLogListener debug[3];
    // The capture only hands the text's address to DoNotOptimize, so the debug runs measure
    // producing the text and not printing it.
    platform::debug::SetCapture([](std::u16string_view text) { benchmark::DoNotOptimize(text.data()); });
    // The cast gives both branches of the conditional one type; pointers to two unrelated listener
    // classes have no common type by themselves.
    for (int i = 0; i < listeners; ++i)
        manager.AddListener(formatted ? static_cast<ILogListener *>(&debug[i]) : &counting[i], 0, BString());
    auto log = manager.CreateLog(BString(u"navigation"));
    const BString text(u"navigating to page");
    int n = 0;
    for (auto _ : state) {
        // The entry lives only inside this block, so its release falls within the timed iteration
        // along with its creation.
        if (log->IsEnabled(1)) {
            auto entry = log->CreateEntry(1);
            // The counter makes each text different: the first entry ends in 1, the second in 2.
            entry->GetStream() << text << L' ' << ++n;
        }
    }
    platform::debug::SetCapture({});
    state.SetItemsProcessed(state.iterations());
}

void BM_EntryToOneListener(benchmark::State &state) { LogEntries(state, 1, false); }
void BM_EntryToThreeListeners(benchmark::State &state) { LogEntries(state, 3, false); }
void BM_EntryToOneDebugOutput(benchmark::State &state) { LogEntries(state, 1, true); }
void BM_EntryToThreeDebugOutputs(benchmark::State &state) { LogEntries(state, 3, true); }

// The usual guard when nothing listens at that level.
void BM_DisabledLevel(benchmark::State &state)
{
    LogManager manager;
    CountingListener listener;
    // Registered with 3 while the loop asks about 1; the other benchmarks register with 0, and
    // there the same level gets through.
    manager.AddListener(&listener, 3, BString());
    auto log = manager.CreateLog(BString(u"navigation"));
    for (auto _ : state)
        benchmark::DoNotOptimize(log->IsEnabled(1));
}

// A desktop on loopback that takes whatever the trace stream sends.
class DrainingPeer {
public:
    // sin_port stays 0, so the kernel picks a free port and getsockname reads it back. The socket
    // listens before the thread starts, so a client can connect even if accept has not been
    // reached yet.
    DrainingPeer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length);
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
        ::listen(m_listener, 1);
        port = ntohs(address.sin_port);
        // Serves a single connection, and discards what it reads so that the sender does not stall
        // on a full socket buffer. recv returning 0 (closed) or -1 (error) ends the thread.
        m_thread = std::thread([this] {
            const int peer = ::accept(m_listener, nullptr, nullptr);
            char buffer[65536];
            while (peer >= 0 && ::recv(peer, buffer, sizeof buffer, 0) > 0) {
            }
            if (peer >= 0)
                ::close(peer);
        });
    }
    ~DrainingPeer()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        // Shutting down the listening socket wakes a thread still blocked in accept, which then
        // gets -1 and leaves. A connection already accepted is not affected: join then waits until
        // the client closes its end, so the client must go first.
        m_thread.join();
    }
    uint16_t port = 0;

private:
    int m_listener = -1;
    std::thread m_thread;
};

// The trace stream's listener, on (a draining desktop) and refused (nobody
// listens): what an entry costs the logging thread either way. Compare with
// BM_EntryToOneListener, the same entry to a listener that only counts.
void TraceStreamEntries(benchmark::State &state, bool connected)
{
    // mkdtemp replaces the six X's in place, hence the writable string.
    std::string folder = (std::filesystem::temp_directory_path() / "trelin-bench-trace-XXXXXX").string();
    if (!mkdtemp(folder.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    platform::fs::SetDeviceRoot(folder);
    // Created for the refused run too, since it yields a port number that was free a moment ago.
    auto peer = std::make_unique<DrainingPeer>();
    const uint16_t port = peer->port;
    if (!connected)
        peer.reset();  // nothing listens on the port any more
    {
        // The key is written and closed before the listener is constructed, which is handed no
        // port of its own.
        RegistryKey key(platform::registry::HKEY_CURRENT_USER, BString(u"Software\\Microsoft\\CoreCon"));
        key.SetDWORD(BString(u"TraceStream"), 1);
        key.SetDWORD(BString(u"Port"), port);
    }
    {
        // Declared before the manager, so it outlives the manager that holds its address. Both are
        // gone before peer.reset() joins the draining thread.
        CoreConLogListener listener(BString(), 0);
        listener.WaitForConnection();
        LogManager manager;
        manager.AddListener(&listener, 0, BString());
        auto log = manager.CreateLog(BString(u"navigation"));
        const BString text(u"navigating to page");
        int n = 0;
        for (auto _ : state) {
            auto entry = log->CreateEntry(1);
            entry->GetStream() << text << L' ' << ++n;
        }
        state.SetItemsProcessed(state.iterations());
    }
    // Does nothing in the refused run, where the peer is already gone.
    peer.reset();
    platform::fs::SetDeviceRoot({});
    // With an error code remove_all reports failure instead of throwing, so a leftover folder does
    // not end the run.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

void BM_EntryToTraceStream(benchmark::State &state) { TraceStreamEntries(state, true); }
void BM_EntryToRefusedTraceStream(benchmark::State &state) { TraceStreamEntries(state, false); }

BENCHMARK(BM_EntryToOneListener);
BENCHMARK(BM_EntryToTraceStream);
BENCHMARK(BM_EntryToRefusedTraceStream);
BENCHMARK(BM_EntryToThreeListeners);
BENCHMARK(BM_EntryToOneDebugOutput);
BENCHMARK(BM_EntryToThreeDebugOutputs);
BENCHMARK(BM_DisabledLevel);

} // namespace
