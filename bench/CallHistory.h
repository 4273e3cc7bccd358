#pragma once
// The call history of the benchmarks that show the calls page: 10,000 entries
// written from code as the device root's seed, the same texts the peer's list
// shows, and the calls page in that root made to list them all.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>

namespace benchcalls {

constexpr int kCalls = 10000;

// The call history both programs show: entry 0 is the latest call.
inline std::string Caller(int index) { return "Caller " + std::to_string(index + 1); }
inline const char *Direction(int index)
{
    static const char *const kDirections[] = {"missed", "incoming", "outgoing"};
    return kDirections[index % 3];
}

inline void WriteCallHistory(const std::string &device)
{
    std::ofstream out(device + "/calllog.txt", std::ios::binary | std::ios::trunc);
    const std::time_t latest = 1796400000; // a December evening, UTC
    for (int i = 0; i < kCalls; ++i) {
        const std::time_t start = latest - std::time_t(i) * 600;
        std::tm utc{};
        gmtime_r(&start, &utc);
        char when[32];
        std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &utc);
        out << when << '\t' << (i % 3 == 0 ? 0 : 30 + i % 300) << '\t' << Direction(i) << '\t' << "+44 7700 9"
            << (10000 + i) << '\t' << Caller(i) << '\n';
    }
}

// What the calls page's copy in the bench's device root runs first. Whatever cut
// of the history the page asks of the call log (its LastNumberOfCalls, however the
// page arrives at it), the store hands out the whole history; and each list of
// calls the page makes traces how many it holds, so the bench sees what the page
// shows instead of trusting the lift. Nothing here reads the page's own text: a
// page that changes how it cuts its history is still lifted, and a page that makes
// its list some other way traces nothing, which the bench refuses.
constexpr const char *kWholeHistory = R"lua(-- bench: the whole call history, whatever cut the page asks for
do
    if not BenchWholeCallHistory and pcall(require, "call_log_database_svc") and CallLogDatabase then
        BenchWholeCallHistory = true
        local makeStore, makeList = CallLogDatabase, LibraryGeneratorCallLogContact
        CallLogDatabase = function(...)
            local store = makeStore(...)
            store.LastNumberOfCalls = 0
            local proxy = {}
            -- A page that searches for its cut asks again with the same condition: the
            -- answer, the whole history each time, is given once.
            local asked, answer = nil, nil
            local function ask(where, sort)
                if where ~= nil and where == asked and sort == nil then return answer end
                local result = store:Select(where, sort)
                asked, answer = (sort == nil) and where or nil, result
                return result
            end
            return setmetatable(proxy, {
                __index = function(_, key)
                    if key == "SetLastNumberOfCalls" then return function() end end
                    if key == "Select" then return function(_, where, sort) return ask(where, sort) end end
                    local value = store[key]
                    if type(value) ~= "function" then return value end
                    return function(self, ...)
                        if self == proxy then self = store end
                        return value(self, ...)
                    end
                end,
                __newindex = function(_, key, value)
                    if key ~= "LastNumberOfCalls" then store[key] = value end
                end,
            })
        end
        if makeList then
            LibraryGeneratorCallLogContact = function(calls, ...)
                trace("bench: calls list of " .. calls:GetCount())
                return makeList(calls, ...)
            end
        end
    end
end
)lua";

// What the bench's calls page lists, traced by the lines above.
constexpr const char *kListedTrace = "bench: calls list of ";

// Puts kWholeHistory at the head of the device root's calls page, in the script's
// own encoding (UTF-16 with its mark, as the content is, or UTF-8). False when there
// is no such page to change.
inline bool ShowWholeHistory(const std::string &device)
{
    const std::string path = device + "/Windows/Trelin/scripts/calls.lua";
    std::string text;
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return false;
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string head;
    std::size_t at = 0;
    if (text.size() >= 2 && text[0] == '\xFF' && text[1] == '\xFE') {
        // ASCII: each character one unit, its low byte first.
        for (const char *c = kWholeHistory; *c; ++c) {
            head += *c;
            head += '\0';
        }
        at = 2;
    } else {
        head = kWholeHistory;
        at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    }
    text.insert(at, head);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return bool(out.flush());
}

// How many calls the last list the page made holds, from the traces in `log`
// (from `from` on); -1 when it made none.
inline long ListedCalls(const std::string &log, std::size_t from = 0)
{
    const std::size_t at = log.rfind(kListedTrace);
    if (at == std::string::npos || at < from)
        return -1;
    return std::strtol(log.c_str() + at + std::char_traits<char>::length(kListedTrace), nullptr, 10);
}

// Why a figure over the calls page would compare unequal work, or empty when the
// page listed the whole history.
inline std::string UnequalWork(long listed)
{
    if (listed == kCalls)
        return {};
    const std::string all = std::to_string(kCalls);
    if (listed < 0)
        return "the calls page made no list of calls the bench could count (bench/CallHistory.h traces each "
               "one the page makes), so nothing says it shows the " +
               all + " calls the peer shows: no figure of it compares";
    return "the calls page listed " + std::to_string(listed) + " of the " + all +
           " calls: its cut of the history was not lifted, and its figures would compare that many rows with "
           "the peer's " +
           all;
}

// Stops the benchmark when the page listed fewer than the whole history (false),
// and keeps the reason, with which RunBenchmarks then fails the program.
inline std::string &Refusal()
{
    static std::string why;
    return why;
}
inline bool ListsWholeHistory(benchmark::State &state, long listed)
{
    const std::string why = UnequalWork(listed);
    if (why.empty())
        return true;
    Refusal() = why;
    state.SkipWithError(why.c_str());
    return false;
}

// The program's main: the benchmarks asked for, then 1 when one of them was refused.
inline int RunBenchmarks(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (Refusal().empty())
        return 0;
    std::fprintf(stderr, "%s: %s\n", argv[0], Refusal().c_str());
    return 1;
}

} // namespace benchcalls
