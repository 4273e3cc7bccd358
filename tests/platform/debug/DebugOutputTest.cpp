/*
 * Checks that text given to Write reaches an installed capture unchanged, comes out on standard
 * error as UTF-8, and stays whole when several threads write at once. The captures refer to a
 * local vector, so each test takes its capture away again before that vector goes out of scope.
 */
#include "platform/debug/DebugOutput.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace platform::debug;

TEST(DebugOutputTest, CaptureReceivesTheTextAsWritten)
{
    std::vector<std::u16string> seen;
    SetCapture([&](std::u16string_view text) { seen.emplace_back(text); });
    Write(u"line one\r\n");
    Write(std::u16string_view(u"caf\u00E9"));
    Write(static_cast<const char16_t *>(nullptr));
    SetCapture(nullptr);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], u"line one\r\n");
    EXPECT_EQ(seen[1], u"caf\u00E9");
}

TEST(DebugOutputTest, WritesUtf8ToStandardError)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    dup2(fds[1], STDERR_FILENO);
    Write(u"\u00E9\u20AC\U0001F600\n");
    dup2(saved, STDERR_FILENO);
    close(saved);
    // With standard error restored and this end closed, no writer is left, so the read returns 0
    // instead of blocking if nothing was written.
    close(fds[1]);
    char buffer[64] = {};
    const ssize_t n = read(fds[0], buffer, sizeof buffer - 1);
    close(fds[0]);
    EXPECT_EQ(std::string(buffer, size_t(n > 0 ? n : 0)), "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\n");
}

TEST(DebugOutputTest, WritesFromManyThreadsArriveWhole)
{
    std::vector<std::u16string> seen;
    // The lambda appends without a lock of its own, so the count of 4 * 500 = 2000 relies on Write
    // running the capture for one thread at a time.
    SetCapture([&](std::u16string_view text) { seen.emplace_back(text); });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 500; ++i)
                Write(u"message");
        });
    for (auto &t : threads)
        t.join();
    SetCapture(nullptr);
    ASSERT_EQ(seen.size(), 2000u);
    for (const auto &s : seen)
        EXPECT_EQ(s, u"message");
}

} // namespace
