/*
 * Looks at this process's threads from outside by reading text files under /proc/self/task, so the
 * watched thread needs no hook of its own. Some functions list the tasks there; others read one
 * thread's state letter and system call, and the waits poll these until they fit or a deadline
 * passes. Nothing is kept between calls: an answer is a snapshot that may be stale once it
 * returns. Ids are kernel thread ids, not pthread handles.
 */
#include "tests/support/ThreadState.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace testsupport {
namespace {

std::string TaskFile(int threadId, const char *name)
{
    return "/proc/self/task/" + std::to_string(threadId) + "/" + name;
}

// The state letter of /proc/.../stat: after the name, which is in parentheses and
// may itself hold spaces and parentheses.
char State(int threadId)
{
    std::ifstream file(TaskFile(threadId, "stat"));
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    // In "42 (a) b) S 1" the last ')' is followed by a space and then the letter, hence close + 2.
    // Empty text, as when the thread has gone, gives 0.
    if (close == std::string::npos || close + 2 >= text.size())
        return 0;
    return text[close + 2];
}

// "running", or "<number> <arg1> ... <arg6> <sp> <pc>" in hex for a blocked thread.
bool ReadCall(int threadId, BlockedCall &call)
{
    std::ifstream file(TaskFile(threadId, "syscall"));
    std::string first;
    if (!(file >> first) || first == "running")
        return false;
    std::istringstream number(first);
    // A thread blocked outside a system call shows -1 here. The number is decimal and the
    // arguments are hex, so it is parsed from a stream of its own.
    if (!(number >> call.number) || call.number < 0)
        return false;
    for (unsigned long &argument : call.arguments)
        if (!(file >> std::hex >> argument))
            return false;
    return true;
}

template <class Condition>
bool PollUntil(std::chrono::milliseconds deadline, Condition condition)
{
    const auto until = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        // Tested before the clock, so even a zero deadline gets one look.
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace

int CurrentThreadKernelId()
{
    return int(::syscall(SYS_gettid));
}

std::size_t ThreadCount()
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto &task : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

std::vector<int> ThreadsNamed(const std::string &name)
{
    std::vector<int> found;
    for (const auto &task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string comm;
        std::getline(std::ifstream(task.path() / "comm"), comm);
        // The kernel keeps at most 15 characters of a thread's name, so a longer `name` matches
        // nothing.
        if (comm == name)
            found.push_back(std::stoi(task.path().filename().string()));
    }
    return found;
}

std::vector<int> ThreadIds()
{
    std::vector<int> found;
    for (const auto &task : std::filesystem::directory_iterator("/proc/self/task"))
        found.push_back(std::stoi(task.path().filename().string()));
    return found;
}

bool ThreadEnded(int threadId)
{
    // No state is read once the task has gone.
    const char state = State(threadId);
    return state == 0 || state == 'Z' || state == 'X' || state == 'x';
}

bool WaitUntilBlocked(int threadId, std::chrono::milliseconds deadline)
{
    return PollUntil(deadline, [threadId] { return State(threadId) == 'S'; });
}

bool WaitUntilBlockedIn(int threadId, BlockedCall &call, std::chrono::milliseconds deadline)
{
    // Both reads of one look must agree: the thread may wake between them.
    return PollUntil(deadline, [&] { return State(threadId) == 'S' && ReadCall(threadId, call) && State(threadId) == 'S'; });
}

bool IsPollWithoutTimeout(const BlockedCall &call)
{
#ifdef SYS_poll
    // The timeout is an int held in a wider field; the cast turns 0xffffffff into -1.
    if (call.number == SYS_poll)
        return int(call.arguments[2]) == -1;
#endif
    if (call.number == SYS_ppoll)
        return call.arguments[2] == 0; // no timeout structure
    return false;
}

} // namespace testsupport
