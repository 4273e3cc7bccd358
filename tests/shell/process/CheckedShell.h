#pragma once
// The shell process as the page tests drive it: their log checks and their start,
// as GoogleTest assertions. Kept apart from ShellProcess, which the benchmarks
// also use without GoogleTest.
#include "tests/shell/process/ShellProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace shelltest {

class CheckedShell : public ShellProcess {
public:
    // WaitForLog as an assertion: on failure it shows the log from `from`.
    ::testing::AssertionResult Logs(const std::string &text, std::size_t from = 0,
                                    std::chrono::seconds timeout = std::chrono::seconds(30))
    {
        if (WaitForLog(text, timeout, from))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no \"" << text << "\" in:\n" << Log().substr(from);
    }

    // Starts the first instance and waits until the home page's script has run and
    // navigation has brought the page in completely, so taps reach it.
    ::testing::AssertionResult StartAtHome(const std::vector<std::string> &arguments = {})
    {
        if (!Start(arguments))
            return ::testing::AssertionFailure() << "the shell could not be started";
        if (auto ran = Logs("home: page script ran"); !ran)
            return ran;
        return Logs("Navigate in complete: Trelin://home.page");
    }
};

} // namespace shelltest
