/*
 * Checks, in a child process, that ExitNow ends the program without running atexit handlers.
 */
#include "platform/process/Exit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

TEST(ProcessExit, EndsAtOnceWithTheCodeAndRunsNoExitHandlers)
{
    // An exit status keeps eight bits, so 1337 arrives as 57; "^$" demands an empty stderr, which
    // the handler would have filled.
    EXPECT_EXIT(
        {
            std::atexit([] { std::fputs("exit handler ran", stderr); });
            platform::process::ExitNow(1337);
        },
        ::testing::ExitedWithCode(1337 & 0xff), "^$");
}

} // namespace
