// A long day of the running shell, shortened: what its memory and descriptors do
// while the phone lives through outside events, against the same day without them.
//
// Two shells run side by side on the bundled content, each on its own X server and
// device root set up as tools/run sets it up, so that the load falls on both alike:
// - the day of events: texts arrive, mails arrive, calls are missed and answered,
//   the clock moves on a minute, the radios, the signal and the battery change, in
//   turn, evenly over the day (a 75-minute day had 940 of them: TRELIN_LONGDAY_EVENTS);
// - the control day: nothing from outside.
// On both a person asks "Leave Trelin?" (F2 on the home page) and answers Cancel
// (F2 again, the right softkey) at the same moments, the first of them after the warm-up, so that what
// the first question keeps counts in the day.
//
// Each shell's anonymous memory (RssAnon) is read every two seconds. The figures:
// - the day's whole growth, from the end of the warm-up (the home page at rest, one
//   event of each kind already seen) to the day's end, every one-time step in it,
//   per hour of the day it stands for (TRELIN_LONGDAY_STANDS_FOR minutes, 75: the
//   events and questions of that day come in a shorter one, so what they keep is
//   counted whole; what grows with time alone is counted for the minutes run);
// - the steady rate, a least-squares line through the samples of the day's second
//   half, per hour run;
// - the descriptors each shell holds at the day's start and end, each named.
// Goal: both days at most 1 MiB an hour. The day runs TRELIN_LONGDAY_MINUTES (12).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench/DeviceAsRun.h"
#include "bench/InterleavedRounds.h"
#include "bench/ProcessUsage.h"
#include "tests/shell/process/ShellProcess.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::seconds;

double EnvNumber(const char *name, double fallback)
{
    const char *text = std::getenv(name);
    const double value = text ? std::atof(text) : 0;
    return value > 0 ? value : fallback;
}

long AnonymousKiB(pid_t pid)
{
    long resident = 0, anonymous = 0;
    benchusage::Memory(pid, resident, anonymous);
    return anonymous;
}

// The process's descriptors, each with what it points at.
std::vector<std::string> Descriptors(pid_t pid)
{
    std::vector<std::pair<int, std::string>> found;
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        std::error_code linkError;
        const std::string target = std::filesystem::read_symlink(entry.path(), linkError).string();
        found.emplace_back(std::atoi(entry.path().filename().c_str()), linkError ? "?" : target);
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> lines;
    for (const auto &[fd, target] : found)
        lines.push_back(std::to_string(fd) + " " + target);
    return lines;
}

// A small mail of the kind a person gets: text and an HTML alternative.
void WriteMail(const std::string &path, int number)
{
    std::ofstream out(path, std::ios::binary);
    out << "From: Alba Reyes <alba@example.org>\r\nTo: me@example.org\r\nSubject: The plan for day " << number
        << "\r\nDate: Thu, 17 Dec 2026 10:00:00 +0000\r\nMessage-ID: <day" << number
        << "@example.org>\r\nMIME-Version: 1.0\r\nContent-Type: multipart/alternative; boundary=\"b\"\r\n\r\n"
           "--b\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nShall we meet at the station at ten? Message "
        << number << ".\r\n--b\r\nContent-Type: text/html; charset=utf-8\r\n\r\n<p>Shall we meet at the <b>station</b> "
        << "at ten? Message " << number << ".</p>\r\n--b--\r\n";
}

// One shell of the day, with its samples.
struct Day {
    const char *name;
    bool events;
    shelltest::ShellProcess shell;
    std::vector<std::pair<double, long>> samples; // minutes since the warm-up's end, KiB
    long startKiB = 0;
    std::vector<std::string> descriptorsAtStart, descriptorsAtEnd;
    int eventsSent = 0, eventsFailed = 0, questions = 0, questionsFailed = 0;
    std::string error;

    Day(const char *n, bool e) : name(n), events(e) {}

    bool Start()
    {
        if (!shell.DisplayReady())
            return Fail("no X server: " + shell.Error());
        if (const std::string failed = benchdevice::PrepareAsRun(shell); !failed.empty())
            return Fail(failed);
        if (!shell.Start() || !shell.WaitForLog("Navigate in complete: Trelin://home.page", seconds(120)))
            return Fail("the shell did not come to its home page");
        return true;
    }
    bool Fail(const std::string &text)
    {
        error = std::string(name) + ": " + text;
        return false;
    }

    // The outside event of turn `turn`, one kind after another.
    void Event(int turn, const std::string &mailFolder)
    {
        const std::string number = "+4479460" + std::to_string(10000 + turn % 50);
        std::vector<std::string> command;
        switch (turn % 8) {
        case 0: command = {"sms", "receive", number, "See you at ten, text " + std::to_string(turn)}; break;
        case 1: {
            const std::string mail = mailFolder + "/" + name + std::to_string(turn) + ".eml";
            WriteMail(mail, turn);
            command = {"mail", "receive", mail};
            break;
        }
        case 2: command = {"call", turn % 16 == 2 ? "missed" : "incoming", number, "", "42"}; break;
        case 3: command = {"clock", "advance", "60"}; break;
        case 4: command = {"radio", "wifi", turn % 16 == 4 ? "off" : "on"}; break;
        case 5: command = {"signal", std::to_string(20 + turn % 80)}; break;
        case 6:
            command = {"battery", std::to_string(30 + turn % 70), turn % 14 == 6 ? "charging" : "discharging"};
            break;
        default: command = {"sms", "receive", "+447946099999", "Your code is " + std::to_string(100000 + turn)}; break;
        }
        if (command[0] == "call" && command[3].empty())
            command.erase(command.begin() + 3, command.end());
        ++eventsSent;
        if (shell.RunDevice(command) != 0)
            ++eventsFailed;
    }

    // "Leave Trelin?" asked on the home page and answered Cancel.
    void Question()
    {
        const std::size_t from = shell.LogSize();
        if (shell.RunScreen({"key", "F2"}) != 0 ||
            !shell.WaitForLog("Finished animating dialog in", seconds(30), from)) {
            ++questionsFailed;
            return;
        }
        // Answered by the right softkey, Cancel (F2 again), once the dialog has gone: a
        // key lost on a busy machine is pressed again.
        for (int attempt = 0; attempt < 3; ++attempt) {
            shell.RunScreen({"key", "F2"});
            if (shell.WaitForLog("dialog: cancel", seconds(20), from) &&
                shell.WaitForLog("Cleaning up a dialog", seconds(20), from)) {
                ++questions;
                return;
            }
        }
        ++questionsFailed;
    }

    void Sample(double minutes) { samples.emplace_back(minutes, AnonymousKiB(shell.Pid())); }

    // What the day added, MiB, from the warm-up's end to its last sample.
    double GrowthMiB() const { return samples.empty() ? 0 : double(samples.back().second - startKiB) / 1024; }

    // A least-squares line through the second half's samples, MiB an hour.
    double SteadyMiBPerHour() const
    {
        const std::size_t from = samples.size() / 2;
        const double n = double(samples.size() - from);
        if (n < 3)
            return 0;
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (std::size_t i = from; i < samples.size(); ++i) {
            const double x = samples[i].first / 60, y = double(samples[i].second) / 1024;
            sx += x;
            sy += y;
            sxx += x * x;
            sxy += x * y;
        }
        const double denominator = n * sxx - sx * sx;
        return denominator > 0 ? (n * sxy - sx * sy) / denominator : 0;
    }
};

// The anonymous memory once it has held within 64 KiB for ten seconds (at most a minute).
long Settled(Day &day)
{
    long last = AnonymousKiB(day.shell.Pid());
    auto since = Clock::now();
    const auto deadline = since + seconds(60);
    while (Clock::now() < deadline && Clock::now() - since < seconds(10)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const long now = AnonymousKiB(day.shell.Pid());
        if (std::labs(now - last) > 64) {
            last = now;
            since = Clock::now();
        }
    }
    return last;
}

void PrintDescriptors(const Day &day, const char *when, const std::vector<std::string> &lines)
{
    std::printf("%s day, descriptors at its %s (%zu):\n", day.name, when, lines.size());
    for (const std::string &line : lines)
        std::printf("  %s\n", line.c_str());
}

void BM_LongDayAgainstQuietDay(benchmark::State &state)
{
    const bool brief = std::getenv("TRELIN_BENCH_BRIEF") != nullptr;
    const double minutes = brief ? 1 : EnvNumber("TRELIN_LONGDAY_MINUTES", 12);
    const double standsFor = EnvNumber("TRELIN_LONGDAY_STANDS_FOR", 75);
    const int eventCount = int(brief ? 16 : EnvNumber("TRELIN_LONGDAY_EVENTS", 940));
    const int questionCount = brief ? 1 : 5;

    Day busy("events", true), quiet("control", false);
    std::vector<Day *> days{&busy, &quiet};
    for (Day *day : days)
        if (!day->Start()) {
            state.SkipWithError(day->error.c_str());
            return;
        }
    const std::string mailFolder = busy.shell.Base() + "/mails";
    std::filesystem::create_directories(mailFolder);

    for (auto _ : state) {
        // Warm-up: one event of each kind on the busy day, then both at rest.
        for (int turn = 0; turn < 8; ++turn)
            busy.Event(turn, mailFolder);
        const double loadBefore = benchrounds::LoadAverage();
        for (Day *day : days) {
            day->startKiB = Settled(*day);
            day->descriptorsAtStart = Descriptors(day->shell.Pid());
            day->Sample(0);
        }
        const auto start = Clock::now();
        const auto dayLength = std::chrono::duration<double, std::ratio<60>>(minutes);
        const auto at = [&](double part) {
            return start + std::chrono::duration_cast<Clock::duration>(dayLength * part);
        };
        int sentEvents = 0, askedQuestions = 0;
        auto nextSample = start;
        while (Clock::now() < at(1)) {
            const auto now = Clock::now();
            const double part = std::chrono::duration<double>(now - start) / std::chrono::duration<double>(dayLength);
            // The questions at the day's 5 %, then evenly.
            while (askedQuestions < questionCount && part >= 0.05 + 0.9 * askedQuestions / questionCount) {
                for (Day *day : days)
                    day->Question();
                ++askedQuestions;
            }
            while (sentEvents < eventCount && part >= double(sentEvents) / eventCount)
                busy.Event(8 + sentEvents++, mailFolder);
            if (now >= nextSample) {
                const double since = std::chrono::duration<double, std::ratio<60>>(now - start).count();
                for (Day *day : days)
                    day->Sample(since);
                nextSample += seconds(2);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        for (Day *day : days) {
            if (!day->shell.Running()) {
                state.SkipWithError((std::string(day->name) + " day: the shell ended").c_str());
                return;
            }
            const double since = std::chrono::duration<double, std::ratio<60>>(Clock::now() - start).count();
            day->samples.emplace_back(since, Settled(*day));
            day->descriptorsAtEnd = Descriptors(day->shell.Pid());
        }
        const double load = (loadBefore + benchrounds::LoadAverage()) / 2;
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());

        const double hours = standsFor / 60;
        for (Day *day : days) {
            const double perHour = day->GrowthMiB() / hours;
            std::printf("%s day: %d events (%d failed), %d questions answered (%d not); anonymous %.1f MiB after the "
                        "warm-up, %+.2f MiB "
                        "at its end: %.2f MiB an hour of the %.0f-minute day it stands for (goal: at most 1); "
                        "steady rate %.2f MiB an hour run; %zu descriptors at its start, %zu at its end; load %.1f\n",
                        day->name, day->eventsSent, day->eventsFailed, day->questions, day->questionsFailed,
                        double(day->startKiB) / 1024, day->GrowthMiB(), perHour, standsFor, day->SteadyMiBPerHour(),
                        day->descriptorsAtStart.size(), day->descriptorsAtEnd.size(), load);
            std::printf("%s day, anonymous KiB by minute:", day->name);
            double shown = -1;
            for (const auto &[minute, kib] : day->samples)
                if (minute >= shown + 1 || &kib == &day->samples.back().second) {
                    std::printf(" %.0f:%ld", minute, kib - day->startKiB);
                    shown = minute;
                }
            std::printf("\n");
            state.counters[std::string(day->name) + "_mib_per_hour"] = perHour;
            state.counters[std::string(day->name) + "_steady_mib_per_hour"] = day->SteadyMiBPerHour();
            state.counters[std::string(day->name) + "_descriptors"] = double(day->descriptorsAtEnd.size());
        }
        PrintDescriptors(busy, "end", busy.descriptorsAtEnd);
        if (busy.descriptorsAtEnd != quiet.descriptorsAtEnd)
            PrintDescriptors(quiet, "end", quiet.descriptorsAtEnd);
        state.counters["load"] = load;
        // A day whose questions were not all answered did not live the day it stands for.
        const bool met = busy.GrowthMiB() / hours <= 1 && quiet.GrowthMiB() / hours <= 1 && busy.questionsFailed == 0 &&
                         quiet.questionsFailed == 0;
        state.counters["goal_met"] = met ? 1 : 0;
        std::printf("goal (both days at most 1 MiB an hour, every step counted): %s\n", met ? "met" : "NOT met");
    }
}
// The day is the repeat: one iteration.
BENCHMARK(BM_LongDayAgainstQuietDay)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
