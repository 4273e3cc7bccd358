// The string type against std::u16string doing the same work in the same run.
#include "foundation/BString.h"
#include "platform/text/Format.h"

#include <benchmark/benchmark.h>

#include <string>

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

} // namespace
