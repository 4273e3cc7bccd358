#pragma once
// Two sides of a ratio measured in one run, so that both see the same machine: in
// each round one sample of each side, the side that goes first alternating. A
// round's ratio is its own two samples' ratio, and the figure is the median of
// the rounds' ratios: a round that other programs slowed is one outlier, not a
// shift of the whole figure. Each sample is timed on the clock (what a person waits
// for) and in the thread's CPU time (steadier on a loaded machine); the load
// average is read before and after and printed beside the figure.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace benchrounds {

inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

inline double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

inline double LoadAverage()
{
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

// A checked run's brief setting keeps it short: there a figure means nothing.
inline int Rounds(int full)
{
    return std::getenv("TRELIN_BENCH_BRIEF") ? 3 : full;
}

struct Sample {
    double wall = 0; // seconds
    double cpu = 0;
};

// Times one sample: `run` returns false when its work failed.
template <class Run>
bool Time(Run &&run, Sample &sample)
{
    const double cpuStart = ThreadCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    if (!run())
        return false;
    sample.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    sample.cpu = ThreadCpuSeconds() - cpuStart;
    return true;
}

struct Figure {
    double top = 0; // median seconds of a sample of each side
    double bottom = 0;
    double ratio = 0;    // median of the rounds' top / bottom, on the clock
    double cpuRatio = 0; // the same in CPU time
    double load = 0;     // the load average over the run
    int rounds = 0;
};

// `rounds` rounds of one sample of each side. `top` and `bottom` take a Sample,
// time what they measure into it (with Time, so that setting up and releasing can
// stay outside) and return false on failure, which ends the measurement (rounds is
// then 0).
template <class Top, class Bottom>
Figure Interleave(int rounds, Top &&top, Bottom &&bottom)
{
    Figure figure;
    std::vector<double> tops, bottoms, ratios, cpuRatios;
    const double loadBefore = LoadAverage();
    for (int round = 0; round < rounds; ++round) {
        Sample t, b;
        const bool ok = round % 2 == 0 ? top(t) && bottom(b) : bottom(b) && top(t);
        if (!ok || b.wall <= 0 || b.cpu <= 0)
            return {};
        tops.push_back(t.wall);
        bottoms.push_back(b.wall);
        ratios.push_back(t.wall / b.wall);
        cpuRatios.push_back(t.cpu / b.cpu);
    }
    figure.top = Median(tops);
    figure.bottom = Median(bottoms);
    figure.ratio = Median(ratios);
    figure.cpuRatio = Median(cpuRatios);
    figure.load = (loadBefore + LoadAverage()) / 2;
    figure.rounds = rounds;
    return figure;
}

// The figure as counters of the benchmark and as a line of its own after the table.
inline void Report(benchmark::State &state, const std::string &name, const std::string &topName,
                   const std::string &bottomName, double topScale, double bottomScale, const char *unit,
                   const Figure &figure)
{
    state.counters[topName] = figure.top * topScale;
    state.counters[bottomName] = figure.bottom * bottomScale;
    state.counters["ratio"] = figure.ratio;
    state.counters["cpu_ratio"] = figure.cpuRatio;
    state.counters["load"] = figure.load;
    std::printf("%s: %s %.3f %s / %s %.3f %s = %.2f (CPU %.2f), medians of %d interleaved rounds, load %.1f\n",
                name.c_str(), topName.c_str(), figure.top * topScale, unit, bottomName.c_str(),
                figure.bottom * bottomScale, unit, figure.ratio, figure.cpuRatio, figure.rounds, figure.load);
}

// A goal the figure missed: an error of the benchmark, but in a brief run, whose few
// rounds beside every other benchmark say nothing of speed; there it is only said.
inline void MissedGoal(benchmark::State &state, const std::string &why)
{
    if (std::getenv("TRELIN_BENCH_BRIEF")) {
        std::printf("%s (a brief run: not judged)\n", why.c_str());
        return;
    }
    state.SkipWithError(why.c_str());
}

} // namespace benchrounds
