// The string type against std::u16string doing the same work in the same run, and
// the UTF-8 to UTF-16 conversion against the C library's iconv in a process of its own.
#include "bench/InterleavedRounds.h"
#include "bench/PeerProgram.h"
#include "foundation/BString.h"
#include "platform/text/Format.h"
#include "platform/text/Utf.h"

#include <benchmark/benchmark.h>
#include <sched.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Bstrlib::BString;

void BM_AppendUnit_BString(benchmark::State &state)
{
    for (auto _ : state) {
        BString s;
        for (int i = 0; i < state.range(0); ++i)
            s += char16_t(u'a' + i % 26);
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AppendUnit_BString)->Arg(16)->Arg(1024);

void BM_AppendUnit_U16String(benchmark::State &state)
{
    for (auto _ : state) {
        std::u16string s;
        for (int i = 0; i < state.range(0); ++i)
            s += char16_t(u'a' + i % 26);
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AppendUnit_U16String)->Arg(16)->Arg(1024);

void BM_AppendText_BString(benchmark::State &state)
{
    for (auto _ : state) {
        BString s;
        for (int i = 0; i < state.range(0); ++i)
            s += u"\\Windows\\Path";
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AppendText_BString)->Arg(4)->Arg(256);

void BM_AppendText_U16String(benchmark::State &state)
{
    for (auto _ : state) {
        std::u16string s;
        for (int i = 0; i < state.range(0); ++i)
            s += u"\\Windows\\Path";
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AppendText_U16String)->Arg(4)->Arg(256);

const char16_t *const LongText = u"\\Windows\\Qxv\\Scripts\\application\\navigation\\home.luac";

void BM_Compare_BString(benchmark::State &state)
{
    const BString a(LongText), b(LongText);
    BString c(LongText);
    c.character(unsigned(c.length() - 1)) = u'x';
    for (auto _ : state) {
        benchmark::DoNotOptimize(a == b);
        benchmark::DoNotOptimize(a < c);
        benchmark::DoNotOptimize(a == LongText);
    }
    state.SetItemsProcessed(state.iterations() * 3);
}
BENCHMARK(BM_Compare_BString);

void BM_Compare_U16String(benchmark::State &state)
{
    const std::u16string a(LongText), b(LongText);
    std::u16string c(LongText);
    c.back() = u'x';
    for (auto _ : state) {
        benchmark::DoNotOptimize(a == b);
        benchmark::DoNotOptimize(a < c);
        benchmark::DoNotOptimize(a == LongText);
    }
    state.SetItemsProcessed(state.iterations() * 3);
}
BENCHMARK(BM_Compare_U16String);

void BM_CaselessEqual_BString(benchmark::State &state)
{
    const BString a(LongText);
    BString b(LongText);
    b.toupper();
    for (auto _ : state)
        benchmark::DoNotOptimize(a.caselessEqual(b));
}
BENCHMARK(BM_CaselessEqual_BString);

void BM_Copy_BString(benchmark::State &state)
{
    const BString a(LongText);
    for (auto _ : state) {
        BString copy(a);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_Copy_BString);

void BM_Copy_U16String(benchmark::State &state)
{
    const std::u16string a(LongText);
    for (auto _ : state) {
        std::u16string copy(a);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_Copy_U16String);

void BM_Format_BString(benchmark::State &state)
{
    BString s;
    for (auto _ : state) {
        s.format(u"%d:%02d %s (%ld)", 12, 5, u"remaining", 1234567L);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_Format_BString);

void BM_Format_U16String(benchmark::State &state)
{
    for (auto _ : state) {
        std::u16string s = platform::text::FormatString(u"%d:%02d %s (%ld)", 12, 5, u"remaining", 1234567L);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_Format_U16String);

// The same text built by hand with the standard library, for scale.
void BM_Format_U16StringByHand(benchmark::State &state)
{
    for (auto _ : state) {
        std::u16string s;
        const auto append = [&s](const std::string &narrow) { s.append(narrow.begin(), narrow.end()); };
        append(std::to_string(12));
        s += u':';
        const int minutes = 5;
        if (minutes < 10)
            s += u'0';
        append(std::to_string(minutes));
        s += u" remaining (";
        append(std::to_string(1234567L));
        s += u')';
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_Format_U16StringByHand);

// Text shaped like what a person reads and writes: sentences of words in several
// scripts (mostly Latin, some with accents, Greek, Cyrillic, Chinese, an emoji
// now and then), drawn from a fixed seed, about `bytes` long.
std::string MixedText(std::size_t bytes)
{
    static const char *const kWords[] = {
        "the",      "message", "arrives", "at",    "noon",      "and",      "we",      "call",      "back", "later",
        "café",     "naïve",   "über",    "señor", "garçon",    "Zürich",   "smörgås", "København", "łódź", "ε",
        "καλημέρα", "φίλε",    "привет",  "друг",  "сообщение", "你好",     "朋友",    "电话",      "消息", "明天",
        "😀",        "📞",       "ok",      "see",   "you",       "tomorrow", "then",    "thanks",    "for",  "the"};
    constexpr std::size_t kCount = sizeof kWords / sizeof kWords[0];
    std::string text;
    text.reserve(bytes + 64);
    std::uint32_t seed = 12345;
    int inSentence = 0;
    while (text.size() < bytes) {
        seed = seed * 1103515245u + 12345u;
        text += kWords[(seed >> 16) % kCount];
        if (++inSentence >= 6 + int((seed >> 8) % 10)) {
            text += ".\n";
            inSentence = 0;
        } else {
            text += ' ';
        }
    }
    return text;
}

// Keeps this thread, and the peer started after it, on the CPU it runs on now: the
// CPUs of a virtual machine can differ in speed by half and more.
int OnOneCpu()
{
    const int current = sched_getcpu();
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(current, &one);
    return current >= 0 && sched_setaffinity(0, sizeof one, &one) == 0 ? current : -1;
}

// platform::text::AppendUtf16 over 1 MB of mixed text into a buffer kept between
// runs (as the script boundary keeps one) against iconv converting the same bytes
// in a process of its own: interleaved rounds, the side that starts a round
// alternating, each side's median run on the clock and of CPU, the ratio of the
// medians and the load beside them. Both must give the same number of units.
void BM_Utf16BesideIconv(benchmark::State &state)
{
    const std::size_t bytes = std::size_t(state.range(0)) << 20;
    const std::string text = MixedText(bytes);
    const char *root = std::getenv("TRELIN_DEVICE_ROOT");
    const std::string path = std::string(root ? root : "/tmp") + "/utf8-text.txt";
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(text.data(), std::streamsize(text.size()));
    const int cpu = OnOneCpu();
    benchpeer::PeerProgram peer({TRELIN_UTF_ICONV_PEER, path});
    const int rounds = benchrounds::Rounds(21);
    constexpr int kRunsPerRound = 10;
    std::vector<double> ours, theirs, ourCpu, theirCpu;
    std::u16string out;
    std::size_t ourUnits = 0, theirUnits = 0;
    const double loadBefore = benchrounds::LoadAverage();
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            auto runOurs = [&] {
                for (int i = 0; i < kRunsPerRound; ++i) {
                    const double cpuStart = benchrounds::ThreadCpuSeconds();
                    const auto start = std::chrono::steady_clock::now();
                    out.clear();
                    platform::text::AppendUtf16(out, text);
                    ours.push_back(
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
                    ourCpu.push_back((benchrounds::ThreadCpuSeconds() - cpuStart) * 1e3);
                    ourUnits = out.size();
                }
            };
            auto runTheirs = [&] {
                benchpeer::PeerProgram::Runs runs = peer.Run(std::to_string(kRunsPerRound), 1, kRunsPerRound);
                if (runs.found.size() == 1)
                    theirUnits = std::size_t(runs.found[0]);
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
    std::remove(path.c_str());
    if (theirs.empty()) {
        state.SkipWithError("the iconv peer gave no times");
        return;
    }
    // Equal work: the same text comes out of both.
    if (theirUnits != ourUnits || ourUnits < text.size() / 2) {
        const std::string why = "iconv gives " + std::to_string(theirUnits) + " UTF-16 units, AppendUtf16 " +
                                std::to_string(ourUnits) + ": not the same text";
        state.SkipWithError(why.c_str());
        return;
    }
    const double load = (loadBefore + benchrounds::LoadAverage()) / 2;
    const double ourMs = benchrounds::Median(ours), theirMs = benchrounds::Median(theirs);
    const double ourCpuMs = benchrounds::Median(ourCpu), theirCpuMs = benchrounds::Median(theirCpu);
    state.counters["utf16_ms"] = ourMs;
    state.counters["iconv_ms"] = theirMs;
    state.counters["ratio"] = ourMs / theirMs;
    state.counters["cpu_ratio"] = theirCpuMs > 0 ? ourCpuMs / theirCpuMs : 0;
    state.counters["ns_per_byte"] = ourMs * 1e6 / double(text.size());
    state.counters["load"] = load;
    std::printf("UTF-8 to UTF-16, %zu MB of mixed text: AppendUtf16 %.3f ms / iconv %.3f ms = %.2f; CPU %.3f / %.3f "
                "ms = %.2f (medians of %zu interleaved runs, CPU %d, load %.1f)\n",
                bytes >> 20, ourMs, theirMs, ourMs / theirMs, ourCpuMs, theirCpuMs,
                theirCpuMs > 0 ? ourCpuMs / theirCpuMs : 0, ours.size(), cpu, load);
}
BENCHMARK(BM_Utf16BesideIconv)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
