// Dates and times as list items show them: a call log or message list formats one
// date and one time per item as it comes into view. Reference: the C library's
// strftime of the same moment in the same locale.
#include "services/common/Time.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>

namespace {

using Trelin::Services::DateFormatOptions;
using Trelin::Services::Time;
using Trelin::Services::TimeFormatOptions;

Time Afternoon()
{
    platform::clock::SystemTime t;
    t.year = 2009;
    t.month = 3;
    t.day = 3;
    t.hour = 13;
    t.minute = 5;
    return Time(t);
}

void BM_TimeAndDateOfOneItem(benchmark::State &state)
{
    setenv("LC_ALL", "C", 1);
    const Time time = Afternoon();
    for (auto _ : state) {
        benchmark::DoNotOptimize(time.GetTimeString(TimeFormatOptions::Default));
        benchmark::DoNotOptimize(time.GetDateString(DateFormatOptions::UseShortDate));
    }
}
BENCHMARK(BM_TimeAndDateOfOneItem);

void BM_ReferenceStrftime(benchmark::State &state)
{
    setenv("LC_ALL", "C", 1);
    std::tm t{};
    t.tm_year = 109;
    t.tm_mon = 2;
    t.tm_mday = 3;
    t.tm_hour = 13;
    t.tm_min = 5;
    char text[128];
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::strftime(text, sizeof(text), "%H:%M", &t));
        benchmark::DoNotOptimize(std::strftime(text, sizeof(text), "%m/%d/%y", &t));
    }
}
BENCHMARK(BM_ReferenceStrftime);

} // namespace
