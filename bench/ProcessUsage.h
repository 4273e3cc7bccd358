#pragma once
// What a running process used, read from /proc: CPU time (nanoseconds, from
// the scheduler's own count) and wake-ups
// (voluntary context switches: the times a thread went to sleep and was woken; the
// involuntary ones, a running thread taken off the processor, are kept apart),
// for the whole process and for its main thread (the UI thread) alone, and the
// threads that woke at all between two readings.
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

namespace benchusage {

struct ThreadUsage {
    std::string name;
    long long cpuNs = 0;
    long wakeUps = 0;
    long involuntary = 0; // times the thread was taken off the processor while it could run
};

struct Usage {
    std::map<long, ThreadUsage> threads; // by thread id
    long mainThread = 0;

    double CpuMs() const
    {
        long long sum = 0;
        for (const auto &[id, thread] : threads)
            sum += thread.cpuNs;
        return double(sum) / 1e6;
    }
    long WakeUps() const
    {
        long sum = 0;
        for (const auto &[id, thread] : threads)
            sum += thread.wakeUps;
        return sum;
    }
    // Every time a thread of the process was switched in, woken or taken off.
    long Switches() const
    {
        long sum = 0;
        for (const auto &[id, thread] : threads)
            sum += thread.wakeUps + thread.involuntary;
        return sum;
    }
    long MainWakeUps() const
    {
        const auto found = threads.find(mainThread);
        return found == threads.end() ? 0 : found->second.wakeUps;
    }
    double MainCpuMs() const
    {
        const auto found = threads.find(mainThread);
        return found == threads.end() ? 0 : double(found->second.cpuNs) / 1e6;
    }
};

inline Usage Read(pid_t pid)
{
    Usage usage;
    usage.mainThread = pid;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    for (const auto &task : std::filesystem::directory_iterator(tasks, error)) {
        ThreadUsage thread;
        std::ifstream stat(task.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const std::size_t open = text.find('(');
        const std::size_t close = text.rfind(')');
        if (open == std::string::npos || close == std::string::npos)
            continue;
        thread.name = text.substr(open + 1, close - open - 1);
        std::ifstream schedstat(task.path() / "schedstat");
        schedstat >> thread.cpuNs;
        std::ifstream status(task.path() / "status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                thread.wakeUps = std::atol(line.substr(24).c_str());
            else if (line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                thread.involuntary = std::atol(line.substr(27).c_str());
        usage.threads[std::atol(task.path().filename().c_str())] = thread;
    }
    return usage;
}

// What happened between two readings.
inline Usage Since(const Usage &before, const Usage &after)
{
    Usage delta;
    delta.mainThread = after.mainThread;
    for (const auto &[id, thread] : after.threads) {
        ThreadUsage change = thread;
        const auto earlier = before.threads.find(id);
        if (earlier != before.threads.end()) {
            change.cpuNs -= earlier->second.cpuNs;
            change.wakeUps -= earlier->second.wakeUps;
            change.involuntary -= earlier->second.involuntary;
        }
        delta.threads[id] = change;
    }
    return delta;
}

// Resident and anonymous memory of the process, in KiB.
inline void Memory(pid_t pid, long &residentKiB, long &anonymousKiB, long *peakKiB = nullptr)
{
    residentKiB = anonymousKiB = 0;
    if (peakKiB)
        *peakKiB = 0;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            residentKiB = std::atol(line.substr(6).c_str());
        else if (line.rfind("RssAnon:", 0) == 0)
            anonymousKiB = std::atol(line.substr(8).c_str());
        else if (peakKiB && line.rfind("VmHWM:", 0) == 0)
            *peakKiB = std::atol(line.substr(6).c_str());
    }
}

// The largest resident size a process reaches while watched, in KiB: its size read
// every millisecond by a thread of the watch's own. The kernel's own peak (VmHWM)
// is brought up to date only at some events (an unmapping), so a process whose
// size falls again by other means (pages handed back at rest) can report a peak
// below the one it reached; the peak of a run is the larger of the two.
class PeakWatch {
public:
    void Begin(pid_t pid)
    {
        End();
        m_largestKiB = 0;
        m_thread = std::jthread([this, pid](std::stop_token stop) {
            static const long pageKiB = sysconf(_SC_PAGESIZE) / 1024;
            const std::string path = "/proc/" + std::to_string(pid) + "/statm";
            while (!stop.stop_requested()) {
                std::ifstream statm(path);
                long size = 0, resident = 0;
                if (!(statm >> size >> resident))
                    return;
                m_largestKiB = std::max(m_largestKiB.load(std::memory_order_relaxed), resident * pageKiB);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    // Stops the watch; the largest size it read.
    long End()
    {
        if (m_thread.joinable()) {
            m_thread.request_stop();
            m_thread.join();
        }
        return m_largestKiB;
    }
    ~PeakWatch() { End(); }

private:
    std::atomic<long> m_largestKiB{0};
    std::jthread m_thread;
};

// "name:count" of the threads that woke, busiest first, for a report.
inline std::string Wakers(const Usage &delta)
{
    std::multimap<long, std::string, std::greater<long>> sorted;
    for (const auto &[id, thread] : delta.threads)
        if (thread.wakeUps > 0)
            sorted.emplace(thread.wakeUps, thread.name + (id == delta.mainThread ? "(main)" : ""));
    std::string text;
    for (const auto &[count, name] : sorted)
        text += (text.empty() ? "" : " ") + name + ":" + std::to_string(count);
    return text.empty() ? "none" : text;
}

} // namespace benchusage
