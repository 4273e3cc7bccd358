#pragma once
// A console reporter that, after the table, prints how a per-item cost grows
// from a small scene to a large one of the same benchmark: large / small, read
// from one run. Near 1 means the pass scales with the scene. With repetitions
// the medians are compared.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace benchscaling {

class ScalingReporter : public benchmark::ConsoleReporter {
public:
    struct Pair {
        std::string small;  // run names as the table shows them
        std::string large;
    };

    ScalingReporter(std::string counter, std::vector<Pair> pairs)
        : ConsoleReporter(OO_Tabular), m_counter(std::move(counter)), m_pairs(std::move(pairs))
    {
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            auto counter = run.counters.find(m_counter);
            if (counter == run.counters.end())
                continue;
            if (run.run_type == Run::RT_Iteration)
                m_values[run.benchmark_name()] = counter->second.value;
            else if (run.aggregate_name == "median")
                m_medians[run.run_name.str()] = counter->second.value;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const auto &[name, value] : m_medians)
            m_values[name] = value;
        for (const Pair &pair : m_pairs) {
            const auto small = m_values.find(pair.small);
            const auto large = m_values.find(pair.large);
            if (small == m_values.end() || large == m_values.end() || small->second <= 0)
                continue;
            std::printf("%s: %s / %s = %.2f\n", m_counter.c_str(), pair.large.c_str(), pair.small.c_str(),
                        large->second / small->second);
        }
    }

private:
    std::string m_counter;
    std::vector<Pair> m_pairs;
    std::map<std::string, double> m_values;
    std::map<std::string, double> m_medians;
};

// The program's main: the usual flags, then the table and the ratios.
inline int Run(int argc, char **argv, std::string counter, std::vector<ScalingReporter::Pair> pairs)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ScalingReporter reporter(std::move(counter), std::move(pairs));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace benchscaling
