#pragma once
// What another thread of this process is doing, as the kernel reports it
// (/proc/self/task/<id>): for tests that must know a thread has reached a wait
// before they go on, without sleeping for a guessed while.
#include <array>
#include <chrono>
#include <string>
#include <vector>

namespace testsupport {

// The kernel's id of the calling thread.
int CurrentThreadKernelId();

// How many threads this process has now.
std::size_t ThreadCount();

// The kernel ids of this process's threads whose name (as set for the thread) is
// `name`.
std::vector<int> ThreadsNamed(const std::string &name);

// The kernel ids of all of this process's threads.
std::vector<int> ThreadIds();

// Whether the thread has ended (gone, or dead and not yet reaped): what a join of
// it leaves.
bool ThreadEnded(int threadId);

// The system call a thread is blocked in: its number and first arguments.
struct BlockedCall {
    long number = -1;
    std::array<unsigned long, 6> arguments{};
};

// Waits until the thread sleeps in the kernel (a lock, a condition, a poll); true
// then, false when the deadline passes first or the thread has ended.
bool WaitUntilBlocked(int threadId, std::chrono::milliseconds deadline = std::chrono::seconds(10));

// Waits as WaitUntilBlocked, then reads the call it sleeps in.
bool WaitUntilBlockedIn(int threadId, BlockedCall &call,
                        std::chrono::milliseconds deadline = std::chrono::seconds(10));

// Whether a blocked call is a poll of descriptors with no timeout: the thread
// stays asleep until one of them has something.
bool IsPollWithoutTimeout(const BlockedCall &call);

} // namespace testsupport
