// Sprites against a raw GL ES loop, each in a process of its own on the same X
// server (run under xvfb-run): the project's side draws a page of 100 or 1,000
// sprites as the shell draws a page (raster-engine-page: the update pass and the
// stage, presented to an on-screen window), the reference is a raw GL ES 1.x loop
// drawing the same quads to a window of its own as fast as GL ES draws them
// (raster-raw-peer: state set once, the quads kept in a buffer object, one draw call
// a frame; nothing of the project linked in). Mesa's software rasteriser reads how
// many threads it bins and rasterises on (LP_NUM_THREADS) when it loads, once a
// process, so each setting is a process of its own: both sides with the threads off
// (0), at 2 and at 4, at Mesa's default (the raw loop as its users run it; the
// engine's side with the machine's core count, which is that default), and the
// engine's side as the shell's start leaves it (nothing set: the engine chooses).
//
// The reference is checked to be what it stands for: its frame makes the draw
// calls its quads need and no more, and it is no slower than the loop a program
// writes first (raster-raw-peer plain: the same state and buffer, a draw call for
// each quad), run beside it at Mesa's default (a median within 25% of it passes:
// the noise of a shared machine; a brief run only prints it). Either failing ends
// the run with an error.
//
// In each round every process draws one sample at each size, the process that goes
// first turning with the round. A figure is the median over the rounds: frame time
// on the clock (what a person waits for) and the whole process's CPU time a frame
// (every thread); a ratio is the median of the rounds' ratios against the raw loop
// at Mesa's default, as its users run it. The load is printed beside.
#include "bench/InterleavedRounds.h"
#include "bench/PeerProgram.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Condition {
    const char *side;    // "engine", "raw" (the reference) or "plain" (the raw loop, a draw a quad)
    std::string threads; // LP_NUM_THREADS, or "" for none set
    std::string label;
    std::unique_ptr<benchpeer::PeerProgram> program;
    bool Engine() const { return std::string(side) == "engine"; }
};

std::string Cores()
{
    const unsigned cores = std::thread::hardware_concurrency();
    return std::to_string(cores ? cores : 1);
}

std::vector<Condition> Conditions()
{
    std::vector<Condition> conditions;
    const std::string cores = Cores();
    for (const char *side : {"engine", "plain", "raw"}) {
        const std::string name = side;
        std::vector<std::pair<std::string, std::string>> settings;
        if (name != "plain")
            settings = {{"0", "0 (off)"}, {"2", "2"}, {"4", "4"}};
        if (name == "engine") {
            settings.emplace_back(cores, cores + " (Mesa's default)");
            settings.emplace_back("", "unset (as the shell sets it)");
        } else {
            settings.emplace_back("", "unset (Mesa's default)");
        }
        for (auto &[threads, label] : settings)
            conditions.push_back({side, threads, label, nullptr});
    }
    return conditions;
}

bool Start(Condition &condition)
{
    // The child takes the environment as it is when it is spawned.
    if (condition.threads.empty())
        unsetenv("LP_NUM_THREADS");
    else
        setenv("LP_NUM_THREADS", condition.threads.c_str(), 1);
    std::vector<std::string> arguments;
    if (condition.Engine())
        arguments = {TRELIN_RASTER_ENGINE_PAGE};
    else
        arguments = {TRELIN_RASTER_RAW_PEER, std::string(condition.side) == "plain" ? "plain" : "batched"};
    condition.program = std::make_unique<benchpeer::PeerProgram>(arguments);
    return condition.program->Running();
}

// The draw calls a frame of the reference needs: one for every 10,000 quads or part.
int DrawsNeeded(int quads)
{
    return (quads + 9999) / 10000;
}

struct Sample {
    double frameMs = 0;
    double cpuMs = 0;
    int draws = 0; // of the raw loop's last frame
};

bool Draw(Condition &condition, int sprites, int frames, Sample &sample)
{
    // The raw loop answers the quads it drew and its frame's draw calls, the engine
    // the sprites it drew.
    const int found = condition.Engine() ? 1 : 2;
    const benchpeer::PeerProgram::Runs runs =
        condition.program->Run(std::to_string(sprites) + " " + std::to_string(frames), found, 1);
    if (runs.wallMs.size() != 1 || runs.found.size() != std::size_t(found) || runs.found[0] < unsigned(sprites))
        return false;
    sample.frameMs = runs.wallMs[0] / frames;
    sample.cpuMs = runs.cpuMs[0] / frames;
    sample.draws = found == 2 ? int(runs.found[1]) : 0;
    return true;
}

void BM_SpritesAgainstRawLoop(benchmark::State &state)
{
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no X display (run under xvfb-run)");
        return;
    }
    const char *userSetting = std::getenv("LP_NUM_THREADS");
    const std::string kept = userSetting ? userSetting : "";
    std::vector<Condition> conditions = Conditions();
    for (Condition &condition : conditions)
        if (!Start(condition)) {
            state.SkipWithError("a side's program did not start");
            return;
        }
    if (userSetting)
        setenv("LP_NUM_THREADS", kept.c_str(), 1);
    else
        unsetenv("LP_NUM_THREADS");

    const int sizes[] = {100, 1000};
    // Frames a sample, for each process and size: about a quarter of a second's worth,
    // from its first (uncounted) sample, so that a slow setting does not make the run long.
    std::vector<std::vector<int>> framesOf(2, std::vector<int>(conditions.size(), 8));
    const int rounds = benchrounds::Rounds(11);
    auto find = [&](const char *side) {
        std::size_t at = 0;
        while (at + 1 < conditions.size() &&
               !(conditions[at].side == std::string(side) && conditions[at].threads.empty()))
            ++at;
        return at;
    };
    const std::size_t reference = find("raw");      // the raw loop, Mesa's default
    const std::size_t plainLoop = find("plain");    // the plain loop, Mesa's default
    const std::size_t engineAsSet = find("engine"); // the engine as the shell's start leaves it
    // [size][condition][round]
    std::vector<std::vector<std::vector<Sample>>> samples(2, std::vector<std::vector<Sample>>(conditions.size()));
    const double loadBefore = benchrounds::LoadAverage();
    for (auto _ : state) {
        // One sample each first, not counted: the programs load their pages and warm up.
        for (int size = 0; size < 2; ++size)
            for (std::size_t which = 0; which < conditions.size(); ++which) {
                Sample warm;
                int &frames = framesOf[std::size_t(size)][which];
                if (!Draw(conditions[which], sizes[size], frames, warm)) {
                    state.SkipWithError((std::string(conditions[which].side) + " did not draw").c_str());
                    return;
                }
                frames = std::clamp(int(250.0 / std::max(warm.frameMs, 0.01)), 4, 200);
            }
        for (int round = 0; round < rounds; ++round)
            for (int size = 0; size < 2; ++size)
                for (std::size_t k = 0; k < conditions.size(); ++k) {
                    const std::size_t which = (k + std::size_t(round)) % conditions.size();
                    Sample sample;
                    if (!Draw(conditions[which], sizes[size], framesOf[std::size_t(size)][which], sample)) {
                        state.SkipWithError((std::string(conditions[which].side) + " did not draw").c_str());
                        return;
                    }
                    samples[std::size_t(size)][which].push_back(sample);
                }
    }
    const double load = (loadBefore + benchrounds::LoadAverage()) / 2;
    conditions.clear(); // the programs end

    std::printf("\nSprites against a raw GL ES loop, %d interleaved rounds, load %.1f (before %.1f), %s cores\n",
                rounds, load, loadBefore, Cores().c_str());
    std::printf("%7s %-7s %-30s %9s %9s %9s %9s\n", "sprites", "side", "LP_NUM_THREADS", "frame_ms", "cpu_ms",
                "frame/raw", "cpu/raw");
    const std::vector<Condition> labels = Conditions();
    std::printf("(raw: the reference, a draw call a frame; plain: the raw loop with a draw call a quad)\n");
    for (int size = 0; size < 2; ++size) {
        const auto &ref = samples[std::size_t(size)][reference];
        for (std::size_t which = 0; which < labels.size(); ++which) {
            const auto &own = samples[std::size_t(size)][which];
            std::vector<double> frames, cpus, frameRatios, cpuRatios;
            for (std::size_t r = 0; r < own.size() && r < ref.size(); ++r) {
                frames.push_back(own[r].frameMs);
                cpus.push_back(own[r].cpuMs);
                frameRatios.push_back(own[r].frameMs / ref[r].frameMs);
                cpuRatios.push_back(own[r].cpuMs / ref[r].cpuMs);
            }
            const double frameRatio = benchrounds::Median(frameRatios);
            const double cpuRatio = benchrounds::Median(cpuRatios);
            std::printf("%7d %-7s %-30s %9.2f %9.2f %9.2f %9.2f\n", sizes[size], labels[which].side,
                        labels[which].label.c_str(), benchrounds::Median(frames), benchrounds::Median(cpus), frameRatio,
                        cpuRatio);
            // The goal's figure: the engine as the shell sets it against the raw loop as it comes.
            if (which == engineAsSet) {
                const std::string name = std::to_string(sizes[size]);
                state.counters["frame_ratio_" + name] = frameRatio;
                state.counters["cpu_ratio_" + name] = cpuRatio;
                state.counters["frame_ms_" + name] = benchrounds::Median(frames);
                state.counters["raw_frame_ms_" + name] = [&] {
                    std::vector<double> values;
                    for (const Sample &s : ref)
                        values.push_back(s.frameMs);
                    return benchrounds::Median(values);
                }();
            }
        }
    }
    state.counters["load"] = load;

    // The reference stands for GL ES at its fastest: no more draw calls than its quads
    // need, and no slower than the plain loop beside it.
    for (int size = 0; size < 2; ++size) {
        const auto &ref = samples[std::size_t(size)][reference];
        const auto &plain = samples[std::size_t(size)][plainLoop];
        std::vector<double> ratios;
        for (std::size_t r = 0; r < ref.size() && r < plain.size(); ++r)
            ratios.push_back(ref[r].frameMs / plain[r].frameMs);
        const double overPlain = benchrounds::Median(ratios);
        const std::string name = std::to_string(sizes[size]);
        state.counters["raw_over_plain_" + name] = overPlain;
        for (const Sample &sample : ref)
            if (sample.draws != DrawsNeeded(sizes[size])) {
                const std::string why = "the raw loop drew " + name + " quads in " + std::to_string(sample.draws) +
                                        " draw calls a frame, where " + std::to_string(DrawsNeeded(sizes[size])) +
                                        " draw them";
                state.SkipWithError(why.c_str());
                return;
            }
        // Where drawing is the rasteriser's work, one draw call and a thousand cost
        // about the same: a median within 25% is the noise of a shared machine (its
        // processes land on cores of unequal speed), a reference that stands in its
        // own way is slower by far.
        // A brief run's few rounds, beside every other benchmark, say nothing of speed.
        if (!(overPlain <= 1.25)) {
            char why[160];
            std::snprintf(why, sizeof why, "the raw loop takes %.2f of a plain loop's frame at %d quads", overPlain,
                          sizes[size]);
            if (std::getenv("TRELIN_BENCH_BRIEF")) {
                std::printf("%s (a brief run: not judged)\n", why);
                continue;
            }
            state.SkipWithError(why);
            return;
        }
    }
}
BENCHMARK(BM_SpritesAgainstRawLoop)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
