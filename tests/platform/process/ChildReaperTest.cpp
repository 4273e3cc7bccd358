// The reaper: each child's end reported once with its status, from one thread, and
// its end leaves a child still running alone.
#include "platform/process/ChildReaper.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <condition_variable>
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
        changed.wait(lock, [&] {
            for (int pid : pids)
                if (!codes.count(pid))
                    return false;
            return true;
        });
    }
};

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

} // namespace
