#pragma once
// Runs a piece of a test in a child process that may neither wait for long nor
// grow by much: what would hang (an open that blocks on a FIFO) or take a gigabyte
// (a whole file copied) fails the test instead of stalling or swamping the suite.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace testsupport {

struct ChildOutcome {
    bool finished = false;  // it returned, without being stopped by the alarm or a signal
    bool passed = false;    // what it checked held
    bool withinMemory = false;

    std::string Describe() const
    {
        if (!finished)
            return "the child was stopped (a hang, or a crash)";
        if (!withinMemory)
            return "the child grew beyond its memory bound";
        return passed ? "passed" : "what the child checked did not hold";
    }
};

// `check` runs in the child; it has `seconds` and may grow its peak resident size
// by at most `growthBytes`.
inline ChildOutcome RunBounded(const std::function<bool()> &check, unsigned seconds = 20,
                               long growthBytes = 256L << 20)
{
    const pid_t pid = fork();
    if (pid == 0) {
        alarm(seconds);
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        const bool passed = check();
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        const bool small = (after.ru_maxrss - before.ru_maxrss) * 1024L <= growthBytes;
        _exit((passed ? 0 : 1) | (small ? 0 : 2));
    }
    ChildOutcome outcome;
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return outcome;
    outcome.finished = true;
    outcome.passed = (WEXITSTATUS(status) & 1) == 0;
    outcome.withinMemory = (WEXITSTATUS(status) & 2) == 0;
    return outcome;
}

} // namespace testsupport
