// Cost of one log entry, from creation to delivery, per number of listeners.
#include "foundation/DebugOutputLogListener.h"
#include "foundation/IScopedLog.h"
#include "foundation/LogEntry.h"
#include "foundation/LogManager.h"
#include "platform/debug/DebugOutput.h"

#include <benchmark/benchmark.h>

namespace {

using Bstrlib::BString;
using namespace Trelin::Log;

// Takes the entry and keeps its length, so the delivery is not optimised away.
class CountingListener final : public ILogListener {
public:
    void Write(boost::posix_time::ptime, std::int32_t, BString, BString text) override { units += text.length(); }
    long units = 0;
};

void LogEntries(benchmark::State &state, int listeners, bool formatted)
{
    LogManager manager;
    CountingListener counting[3];
    DebugOutputLogListener debug[3];
    platform::debug::SetCapture([](std::u16string_view text) { benchmark::DoNotOptimize(text.data()); });
    for (int i = 0; i < listeners; ++i)
        manager.AddListener(formatted ? static_cast<ILogListener *>(&debug[i]) : &counting[i], 0, BString());
    auto log = manager.CreateLog(BString(u"navigation"));
    const BString text(u"navigating to page");
    int n = 0;
    for (auto _ : state) {
        if (log->IsEnabled(1)) {
            auto entry = log->CreateEntry(1);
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
    manager.AddListener(&listener, 3, BString());
    auto log = manager.CreateLog(BString(u"navigation"));
    for (auto _ : state)
        benchmark::DoNotOptimize(log->IsEnabled(1));
}

BENCHMARK(BM_EntryToOneListener);
BENCHMARK(BM_EntryToThreeListeners);
BENCHMARK(BM_EntryToOneDebugOutput);
BENCHMARK(BM_EntryToThreeDebugOutputs);
BENCHMARK(BM_DisabledLevel);

} // namespace
