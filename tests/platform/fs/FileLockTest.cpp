/*
 * Tests exclusive locks built on flock: a lock file is created private and stays locked until its
 * descriptor is closed, unusable descriptors are refused, and a blocked wait outlasts signals.
 * flock ties a lock to the open file description, so a second open of the same path competes with
 * the first even within one process. The tests use this to probe for a lock and to wait for it.
 */
#include "platform/fs/FileLock.h"

#include "platform/fs/DeviceRoot.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <string>
#include <thread>

namespace {

namespace fs = platform::fs;

// Atomic because the signal handler adds to it on the waiting thread while the main thread polls
// it.
std::atomic<int> g_interruptions{0};

void CountInterruption(int)
{
    g_interruptions.fetch_add(1);
}

class FileLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::DeviceRoot() + "/filelock";
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        path = folder + "/a.lock";
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    // Whether another open file could take the lock now.
    bool Free() const
    {
        // Without O_CREAT a missing file counts as not free, and LOCK_NB makes a held lock fail at
        // once instead of blocking the test.
        const int other = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        const bool free = other >= 0 && ::flock(other, LOCK_EX | LOCK_NB) == 0;
        // Closing also releases a lock the probe has just taken, so asking does not change the
        // answer.
        if (other >= 0)
            ::close(other);
        return free;
    }

    std::string folder, path;
};

TEST_F(FileLockTest, OpenExclusiveMakesAPrivateFileAndHoldsItsLockUntilClosed)
{
    const int fd = fs::OpenExclusive(path);
    ASSERT_GE(fd, 0);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Without close-on-exec, a program started meanwhile could inherit the descriptor and keep the
    // lock after it is closed here.
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    EXPECT_FALSE(Free());
    ::close(fd);
    EXPECT_TRUE(Free());
}

TEST_F(FileLockTest, WhatCannotBeLockedIsRefusedAndClosed)
{
    EXPECT_EQ(fs::HoldExclusive(-1), -1);
    EXPECT_EQ(fs::OpenExclusive(folder + "/missing/a.lock"), -1);
    const int bad = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(bad, 0);
    ::close(bad); // `bad` names no open file now
    EXPECT_EQ(fs::HoldExclusive(bad), -1);
}

// A signal that lands while the lock is awaited does not end the wait: the
// holder's release does.
TEST_F(FileLockTest, AWaitInterruptedBySignalsGoesOnUntilTheLockIsFree)
{
    struct sigaction action {
    }, previous{};
    action.sa_handler = CountInterruption;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: flock returns EINTR
    ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous), 0);

    const int holder = fs::OpenExclusive(path);
    ASSERT_GE(holder, 0);
    const int waiter = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(waiter, 0);
    std::atomic<bool> waiting{false};
    // 1 stands for "not returned yet", as flock itself gives only 0 or -1.
    std::atomic<int> result{1};
    std::thread thread([&] {
        waiting = true;
        result = fs::Flock(waiter, LOCK_EX);
    });
    // waiting is set just before Flock is entered, so an early signal may arrive ahead of the
    // wait; one signal alone would prove little.
    while (!waiting)
        std::this_thread::yield();
    // Each signal is counted before the next is sent; the waiter is still waiting.
    g_interruptions = 0;
    for (int i = 1; i <= 50; ++i) {
        ASSERT_EQ(::pthread_kill(thread.native_handle(), SIGUSR1), 0);
        while (g_interruptions.load() < i)
            std::this_thread::yield();
        ASSERT_EQ(result.load(), 1) << "returned after " << i << " signals";
    }
    ::close(holder);
    // Joined only after the holder is closed; before that the waiter could not get the lock and
    // the join would never end.
    thread.join();
    EXPECT_EQ(result.load(), 0);
    ::close(waiter);
    ::sigaction(SIGUSR1, &previous, nullptr);
}

} // namespace
