// The mail side: MIME decoding of a four-part message of 1 MB and 10 MB (10 MB
// against 1 MB near 10, printed after the table, with the memory the decodes left
// resident), and the same message opened as the mail page opens it beside GMime
// reading it in a process of its own (ratios printed with the load; goal at most 0.6, judged but in a brief run),
// HTML to text, the "Subject" placement order over
// 5,000 messages with each body decoded once (against decoding at every comparison), a thread view over 500 and 5,000
// SMS read in full (ratio at most 12), and placing one new message into a 5,000-message result (halving the
// delivery-time order against walking it).
#include "foundation/CThreadDispatcher.h"
#include "foundation/LogManager.h"
#include "bench/InterleavedRounds.h"
#include "bench/PeerProgram.h"
#include "bench/ScalingReport.h"
#include "foundation/Timer.h"
#include "platform/fs/DeviceRoot.h"
#include "services/messaging/HtmlTextConverter.h"
#include "services/messaging/MailDatabase.h"
#include "services/messaging/MessageThreader.h"
#include "services/messaging/MimeBodyReader.h"
#include "bench/messaging/MailSample.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace Trelin::database;

// CPU milliseconds per iteration, for the ratios printed after the table.
void PerRun(benchmark::State &state)
{
    state.counters["ms_per_run"] = benchmark::Counter(double(state.iterations()) / 1e3,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The process's resident memory in MiB, from /proc.
double ResidentMiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

void BM_MimeDecode(benchmark::State &state)
{
    const std::string raw = benchmail::Message(std::size_t(state.range(0)) << 20);
    for (auto _ : state) {
        Bstrlib::BString body;
        Bstrlib::BString to;
        Trelin::messaging::MimeBodyReader reader(&to, &body);
        reader.Feed(reinterpret_cast<const unsigned char *>(raw.data()), raw.size());
        benchmark::DoNotOptimize(body.length());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(raw.size()));
    PerRun(state);
    // Every body is gone by now: the process's resident memory with the message still
    // held, including what the allocator kept of the bodies.
    state.counters["resident_MiB"] = ResidentMiB();
}
BENCHMARK(BM_MimeDecode)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_HtmlToText(benchmark::State &state)
{
    std::string html = "<html><head><style>td { color: red }</style></head><body>";
    while (html.size() < (1u << 20))
        html += "<p>Quarterly &amp; yearly <b>figures</b>:</p><table><tr><td>one</td><td>two</td></tr></table><br>\n";
    html += "</body></html>";
    for (auto _ : state) {
        Bstrlib::BString out;
        Trelin::messaging::HtmlTextConverter(&out).Convert(html.data(), html.size());
        benchmark::DoNotOptimize(out.length());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(html.size()));
}
BENCHMARK(BM_HtmlToText)->Unit(benchmark::kMillisecond);

struct HeldTimers {
    static uintptr_t Set(platform::window::HWND, uintptr_t, uint32_t, platform::window::TIMERPROC) { return ++next; }
    static bool Kill(platform::window::HWND, uintptr_t) { return true; }
    static inline uintptr_t next = 100;
};

// A device root of its own whose SMS store holds `count` messages, half of them
// from +1111 (the thread), each with a plain body; and whose mail store holds the
// given raw messages (file name and bytes), in that order.
class Device {
public:
    explicit Device(int count, const std::vector<std::pair<std::string, std::string>> &mail = {})
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "trelin-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        m_path = pattern;
        platform::fs::SetDeviceRoot(m_path);
        std::ofstream seed(m_path + "/messages.txt", std::ios::binary);
        seed << "store\tSMS\t-\nstore\tMail\tSMTP\n";
        for (int i = 0; i < count; ++i) {
            const int minute = i % 60, hour = (i / 60) % 24, day = 1 + (i / 1440) % 28;
            char when[32];
            std::snprintf(when, sizeof when, "2026-11-%02d %02d:%02d", day, hour, minute);
            const std::string text = "message " + std::to_string((i * 7919) % count) + " of the day";
            seed << "message\tSMS\tinbox\tIPM.SMStext\t" << (i % 2 ? "+1111" : "+2222") << "\t"
                 << (i % 2 ? "+1111" : "+2222") << "\t" << text << "\t" << when << "\t0\t+15550000\tplain:" << text << "\n";
        }
        for (std::size_t i = 0; i < mail.size(); ++i) {
            std::ofstream(m_path + "/" + mail[i].first, std::ios::binary) << mail[i].second;
            seed << "message\tMail\tinbox\tIPM.Note\tErik\terik@example.com\tBudget\t2026-11-10 08:" << 10 + i
                 << "\t0\tAnn\tmime:" << mail[i].first << "\n";
        }
        seed.close();
        CThreadDispatcher::Register(&m_ui);
        m_timers = lodrin::timer::UsePlatformTimers({&HeldTimers::Set, &HeldTimers::Kill});
        m_log = m_logs.CreateLog(u"Messaging");
    }
    ~Device()
    {
        lodrin::timer::UsePlatformTimers(m_timers);
        CThreadDispatcher::Unregister();
        platform::fs::SetDeviceRoot({});
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    CThreadDispatcher &Ui() { return m_ui; }
    const std::string &Path() const { return m_path; }
    const boost::intrusive_ptr<Trelin::Log::IScopedLog> &Log() const { return m_log; }

private:
    std::string m_path;
    CThreadDispatcher m_ui;
    lodrin::timer::PlatformTimers m_timers{};
    Trelin::Log::LogManager m_logs;
    boost::intrusive_ptr<Trelin::Log::IScopedLog> m_log;
};

// Orders 5,000 loaded messages by body text, as placements by "Subject" compare.
void BM_SubjectOrder(benchmark::State &state)
{
    Device device(5000);
    MailDatabase db(u"SMS", device.Log());
    auto all = db.SelectMail(nullptr, nullptr);
    std::vector<MailMessage *> messages;
    for (int i = 0; i < all->GetCount(); ++i)
        messages.push_back(all->GetMessage(i));
    MailSortBy sort;
    sort.SORTBY(u"Subject", Ascending);
    const bool decodeOnce = state.range(0) != 0;
    for (auto _ : state) {
        std::vector<MailMessage *> order = messages;
        if (decodeOnce) {
            const MailSortBy::Pass pass(sort);
            std::stable_sort(order.begin(), order.end(), [&](MailMessage *a, MailMessage *b) { return sort.Compare(*a, *b); });
        } else {
            std::stable_sort(order.begin(), order.end(), [&](MailMessage *a, MailMessage *b) { return sort.Compare(*a, *b); });
        }
        benchmark::DoNotOptimize(order.front());
    }
    state.SetLabel(decodeOnce ? "each body decoded once" : "reference: decoded at every comparison");
}
BENCHMARK(BM_SubjectOrder)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

// A conversation view built and read in full: half of the store is the thread.
void BM_ThreadView(benchmark::State &state)
{
    const int count = int(state.range(0));
    Device device(count * 2);
    for (auto _ : state) {
        boost::intrusive_ptr<MessageThreader> thread(new MessageThreader(u"t", u"+1111", device.Log()));
        device.Ui().ProcessAll();
        std::size_t total = 0;
        for (int i = 0; i < thread->GetCount(); ++i)
            total += std::size_t(thread->GetThreaded(i)->GetMessageBody().length());
        if (thread->GetCount() != count)
            state.SkipWithError("the thread is incomplete");
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * count);
    PerRun(state);
}
BENCHMARK(BM_ThreadView)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

// One new message placed into a 5,000-message result (which grows by one per
// iteration).
void BM_PlaceOne(benchmark::State &state)
{
    Device device(5000);
    MailDatabase db(u"SMS", device.Log());
    MailSortBy sort;
    sort.SORTBY(state.range(0) ? u"DeliveryTime" : u"Sender", Descending);
    auto result = db.SelectMail(nullptr, &sort);
    for (int i = 0; i < result->GetCount(); ++i)
        result->GetMessage(i);
    // The oldest message again: the walk goes to the end of the list.
    const auto oldest = result->GetShared(result->GetCount() - 1);
    for (auto _ : state) {
        result->QueueMessages({oldest});
        device.Ui().ProcessOne();
    }
    state.SetLabel(state.range(0) ? "delivery-time order, halved" : "reference: sender order, walked");
}
BENCHMARK(BM_PlaceOne)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// GMime reading the same message file in a process of its own; it times its own
// runs. Ended (its input closed) with the object.
class GMimePeer {
public:
    explicit GMimePeer(const std::string &file) : m_program({TRELIN_MIME_GMIME_PEER, file}) {}

    struct Runs {
        std::size_t leaves = 0;
        std::size_t shownUnits = 0; // of the text it shows, in UTF-16 units
        std::vector<double> wallMs;
        std::vector<double> cpuMs;
    };

    // The message read n times there; no times when the peer is gone.
    Runs Run(int n)
    {
        // It answers the message's leaves and the bytes and UTF-16 units of the text
        // it shows, then the runs.
        benchpeer::PeerProgram::Runs runs = m_program.Run("0 " + std::to_string(n), 3, n);
        if (runs.found.size() != 3)
            return {};
        return {std::size_t(runs.found[0]), std::size_t(runs.found[2]), std::move(runs.wallMs), std::move(runs.cpuMs)};
    }

private:
    benchpeer::PeerProgram m_program;
};

using benchrounds::LoadAverage;
using benchrounds::Median;

// A text's UTF-16 units less the line ends it closes on (where a part ends, the line
// end before its boundary is the boundary's to one reader and the text's to another).
std::size_t TextUnits(const Bstrlib::BString &text)
{
    const char16_t *units = text;
    std::size_t length = std::size_t(text.length());
    while (length > 0 && (units[length - 1] == u'\r' || units[length - 1] == u'\n'))
        --length;
    return length;
}

double ThreadCpuMs()
{
    return benchrounds::ThreadCpuSeconds() * 1e3;
}

// A message of 1 or 10 MB opened as the mail page opens it (the store's MIME text
// read and decoded into the body it shows) against GMime reading the same file in
// its own process and decoding what a reader shows of it, the first text leaf (the
// same text: checked): interleaved rounds (the side that
// starts a round alternates), each side's median run on the clock and of CPU,
// their ratios, and the load beside them. One iteration is the whole comparison.
void BM_MimeBesideGMime(benchmark::State &state)
{
    const std::size_t megabytes = std::size_t(state.range(0));
    Device device(0, {{"mail.eml", benchmail::Message(megabytes << 20)}});
    MailDatabase db(u"Mail", device.Log());
    auto all = db.SelectMail(nullptr, nullptr);
    MailMessage *message = all->GetCount() == 1 ? all->GetMessage(0) : nullptr;
    if (!message) {
        state.SkipWithError("the message was not stored");
        return;
    }
    GMimePeer peer(device.Path() + "/mail.eml");
    const int kRounds = megabytes == 1 ? 21 : 11;
    const int runsPerRound = megabytes == 1 ? 10 : 4;
    std::vector<double> ours;
    std::vector<double> theirs;
    std::vector<double> ourCpu;
    std::vector<double> theirCpu;
    std::size_t bodyUnits = 0;
    std::size_t theirLeaves = 0;
    std::size_t theirUnits = 0;
    const double loadBefore = LoadAverage();
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            auto runOurs = [&] {
                for (int i = 0; i < runsPerRound; ++i) {
                    const double cpuStart = ThreadCpuMs();
                    const auto start = std::chrono::steady_clock::now();
                    const Bstrlib::BString body = message->GetBody();
                    ours.push_back(
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
                    ourCpu.push_back(ThreadCpuMs() - cpuStart);
                    bodyUnits = TextUnits(body);
                }
            };
            auto runTheirs = [&] {
                const GMimePeer::Runs runs = peer.Run(runsPerRound);
                theirLeaves = runs.leaves;
                theirUnits = runs.shownUnits;
                theirs.insert(theirs.end(), runs.wallMs.begin(), runs.wallMs.end());
                theirCpu.insert(theirCpu.end(), runs.cpuMs.begin(), runs.cpuMs.end());
            };
            if (round % 2 == 0) {
                runOurs();
                runTheirs();
            } else {
                runTheirs();
                runOurs();
            }
        }
    }
    if (theirs.empty() || theirLeaves != 4) {
        state.SkipWithError("the GMime peer gave no times, or did not find the four parts");
        return;
    }
    if (bodyUnits < (megabytes << 20) / 10) {
        state.SkipWithError("the page's body is not the message's text");
        return;
    }
    // Equal work: both sides show the same text.
    if (theirUnits != bodyUnits) {
        const std::string why = "GMime shows " + std::to_string(theirUnits) + " UTF-16 units, the page " +
                                std::to_string(bodyUnits) + ": not the same text";
        state.SkipWithError(why.c_str());
        return;
    }
    const double load = (loadBefore + LoadAverage()) / 2;
    const double ourMs = Median(ours);
    const double theirMs = Median(theirs);
    const double ourCpuMs = Median(ourCpu);
    const double theirCpuMs = Median(theirCpu);
    state.counters["page_ms"] = ourMs;
    state.counters["gmime_ms"] = theirMs;
    state.counters["ratio"] = ourMs / theirMs;
    state.counters["cpu_ratio"] = theirCpuMs > 0 ? ourCpuMs / theirCpuMs : 0;
    state.counters["load"] = load;
    std::printf("MIME %zu MB: page path %.3f ms / GMime %.3f ms = %.2f; CPU %.3f / %.3f ms = %.2f (medians of %zu "
                "interleaved runs, load %.1f)\n",
                megabytes, ourMs, theirMs, ourMs / theirMs, ourCpuMs, theirCpuMs,
                theirCpuMs > 0 ? ourCpuMs / theirCpuMs : 0, ours.size(), load);
    // The goal, judged on the medians; a brief run's few rounds beside every other
    // benchmark say nothing of speed.
    constexpr double kGoal = 0.6;
    if (!(ourMs / theirMs <= kGoal)) {
        const std::string why = "the page path takes " + std::to_string(ourMs / theirMs) +
                                " of GMime's time, more than " + std::to_string(kGoal).substr(0, 3);
        benchrounds::MissedGoal(state, why);
    }
}
BENCHMARK(BM_MimeBesideGMime)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return benchscaling::Run(argc, argv, "ms_per_run",
                             {{"BM_MimeDecode/1", "BM_MimeDecode/10"}, {"BM_ThreadView/500", "BM_ThreadView/5000"}});
}
