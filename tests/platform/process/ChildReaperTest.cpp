// The reaper: each child's end reported once with its status, from one thread, and
// its end leaves a child still running alone; more children at once than the
// process may hold descriptors are all reaped, round after round, and every
// descriptor comes back.
#include "platform/process/ChildReaper.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

namespace process = platform::process;

namespace {

int Spawn(std::vector<std::string> argv)
{
    std::vector<char *> pointers;
    for (std::string &argument : argv)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    pid_t pid = 0;
    return posix_spawnp(&pid, pointers[0], nullptr, nullptr, pointers.data(), environ) == 0 ? pid : 0;
}

struct Reports {
    std::mutex mutex;
    std::condition_variable changed;
    std::map<int, std::vector<int>> codes; // every report, by pid
    std::map<int, std::thread::id> threads;

    process::ChildReaper::Ended Callback()
    {
        return [this](int pid, int code) {
            {
                std::lock_guard lock(mutex);
                codes[pid].push_back(code);
                threads[pid] = std::this_thread::get_id();
            }
            changed.notify_all();
        };
    }
    void WaitFor(const std::vector<int> &pids)
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return AllIn(pids); });
    }
    // False when some were still not reported at the deadline.
    bool WaitFor(const std::vector<int> &pids, std::chrono::seconds timeout)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, timeout, [&] { return AllIn(pids); });
    }

private:
    bool AllIn(const std::vector<int> &pids) const
    {
        for (int pid : pids)
            if (!codes.count(pid))
                return false;
        return true;
    }
};

// -1 when they cannot be listed (the table is full).
int OpenDescriptors()
{
    DIR *folder = opendir("/proc/self/fd");
    if (!folder)
        return -1;
    int count = -1; // the listing's own
    while (const dirent *entry = readdir(folder))
        count += entry->d_name[0] != '.';
    closedir(folder);
    return count;
}

// The fewest descriptors seen over a short spell: the sanitizer's runtime opens a pipe
// for a moment now and then, on any thread.
int SteadyDescriptors()
{
    int fewest = OpenDescriptors();
    for (int i = 0; i < 10; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        fewest = std::min(fewest, OpenDescriptors());
    }
    return fewest;
}

// True once no more than `count` are open, false when more stay past the deadline:
// a descriptor left open stays so.
bool BackTo(int count)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (OpenDescriptors() > count) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Ended but not reaped. Asked of the kernel without a descriptor, as the table may be
// full, and without reaping it.
bool Zombie(int pid)
{
    siginfo_t info{};
    return waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// Rounds of children, more at once than the descriptor limit, started, killed and
// waited for; what went wrong, or "".
std::string ReapUnderALowLimit(rlim_t limit, int children, int rounds)
{
    rlimit low{};
    getrlimit(RLIMIT_NOFILE, &low);
    low.rlim_cur = limit;
    if (setrlimit(RLIMIT_NOFILE, &low) != 0)
        return "the limit cannot be lowered";
    Reports reports;
    process::ChildReaper reaper(reports.Callback());
    const int before = SteadyDescriptors();
    for (int round = 1; round <= rounds; ++round) {
        const std::string at = "round " + std::to_string(round) + ": ";
        std::vector<int> pids;
        for (int i = 0; i < children; ++i) {
            const int pid = Spawn({"sleep", "1000"});
            if (!pid)
                return at + "child " + std::to_string(i) + " could not be started";
            reaper.Watch(pid);
            pids.push_back(pid);
        }
        for (const int pid : pids)
            kill(pid, SIGKILL);
        const bool reported = reports.WaitFor(pids, std::chrono::seconds(30));
        int zombies = 0;
        for (const int pid : pids)
            zombies += Zombie(pid);
        if (!reported || zombies)
            return at + std::to_string(zombies) + " of " + std::to_string(children) + " children stay zombies";
        if (!BackTo(before))
            return at + std::to_string(OpenDescriptors()) + " descriptors open after the children ended, " +
                   std::to_string(before) + " before they started";
    }
    return "";
}

TEST(ChildReaper, ReportsEachChildsStatusOnceFromItsOneThread)
{
    struct Case {
        std::vector<std::string> argv;
        int signal; // sent once started, 0: none
        int code;
    } cases[] = {
        {{"true"}, 0, 0},
        {{"false"}, 0, 1},
        {{"sleep", "1000"}, SIGKILL, 128 + SIGKILL},
        {{"sleep", "1000"}, SIGTERM, 128 + SIGTERM},
    };
    Reports reports;
    process::ChildReaper reaper(reports.Callback());
    std::vector<int> pids;
    for (const Case &c : cases) {
        const int pid = Spawn(c.argv);
        ASSERT_NE(pid, 0) << c.argv[0];
        reaper.Watch(pid);
        if (c.signal)
            kill(pid, c.signal);
        pids.push_back(pid);
    }
    reports.WaitFor(pids);
    std::lock_guard lock(reports.mutex);
    for (size_t i = 0; i < pids.size(); ++i) {
        EXPECT_EQ(reports.codes[pids[i]], std::vector<int>{cases[i].code}) << cases[i].argv[0] << " case " << i;
        EXPECT_EQ(reports.threads[pids[i]], reports.threads[pids[0]]) << "case " << i;
        EXPECT_NE(reports.threads[pids[i]], std::this_thread::get_id());
        int status = 0;
        EXPECT_EQ(waitpid(pids[i], &status, WNOHANG), -1) << "case " << i << " was not reaped";
    }
}

TEST(ChildReaper, ItsEndLeavesAChildStillRunningAlone)
{
    Reports reports;
    const int pid = Spawn({"sleep", "1000"});
    ASSERT_NE(pid, 0);
    {
        process::ChildReaper reaper(reports.Callback());
        reaper.Watch(pid);
    } // returns with the child running: the stop does not wait for it
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the child was waited for or reaped";
    kill(pid, SIGKILL);
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    std::lock_guard lock(reports.mutex);
    EXPECT_TRUE(reports.codes.empty());
}

TEST(ChildReaper, MoreChildrenThanTheProcessMayHoldDescriptorsAreAllReaped)
{
    // The lowered limit is the process's own: a process of its own takes it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const std::string fault = ReapUnderALowLimit(64, 100, 2);
            std::fputs(fault.c_str(), stderr);
            std::fflush(stderr);
            _exit(fault.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
