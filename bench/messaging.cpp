// The mail side: MIME decoding of 1 MB and 10 MB (the ratio of times, printed
// after the table, should be near 10; with the memory the decodes left resident), HTML to text, the "Subject" placement order over 5,000 messages with
// each body decoded once (against decoding at every comparison), a thread view
// over 500 and 5,000 SMS read in full (ratio at most 12), and placing one new message into a
// 5,000-message result (halving the delivery-time order against walking it).
#include "foundation/CThreadDispatcher.h"
#include "foundation/LogManager.h"
#include "bench/ScalingReport.h"
#include "foundation/Timer.h"
#include "platform/fs/DeviceRoot.h"
#include "services/messaging/HtmlTextConverter.h"
#include "services/messaging/MailDatabase.h"
#include "services/messaging/MessageThreader.h"
#include "services/messaging/MimeBodyReader.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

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

std::string MimeMessage(std::size_t bytes)
{
    std::string message = "To: Ann <ann@example.org>\r\nContent-Type: multipart/alternative; boundary=\"b\"\r\n\r\n"
                          "--b\r\nContent-Type: text/plain; charset=iso-8859-1\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n";
    const std::string line = "S=E9ance du conseil: le budget est adopt=E9 =3D fin de la s=E9ance, merci =\r\n";
    while (message.size() < bytes)
        message += line;
    message += "\r\n--b--\r\n";
    return message;
}

void BM_MimeDecode(benchmark::State &state)
{
    const std::string raw = MimeMessage(std::size_t(state.range(0)) << 20);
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
// from +1111 (the thread), each with a plain body.
class Device {
public:
    explicit Device(int count)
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

} // namespace

int main(int argc, char **argv)
{
    return benchscaling::Run(argc, argv, "ms_per_run",
                             {{"BM_MimeDecode/1", "BM_MimeDecode/10"}, {"BM_ThreadView/500", "BM_ThreadView/5000"}});
}
