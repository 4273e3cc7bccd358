#pragma once
// A ticker reader's world for one test: its own device root (with our ticker
// libraries in \Windows when asked), a UI dispatcher run by hand, timers the
// test elapses itself, and the libraries' switches cleared.
#include "tests/support/DeviceTestEnvironment.h"
#include "tests/support/ManualTimers.h"
#include "tests/support/TempDeviceRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace tickertest {

using ManualTimers = testsupport::ManualTimers;

class TickerTest : public ::testing::Test {
protected:
    TickerTest()
    {
        unsetenv("TRELIN_TICKER_FAIL");
        unsetenv("TRELIN_TICKER_SPEED");
    }
    ~TickerTest() override
    {
        unsetenv("TRELIN_TICKER_FAIL");
        unsetenv("TRELIN_TICKER_SPEED");
    }

    void InstallLibrary(const char *built, const char *name)
    {
        const std::filesystem::path windows = std::filesystem::path(root.Path()) / "Windows";
        std::filesystem::create_directories(windows);
        std::filesystem::copy_file(built, windows / name, std::filesystem::copy_options::overwrite_existing);
    }
    static uint32_t RunningInterval() { return ManualTimers::OnlyInterval(); }

    testsupport::TempDeviceRoot root{testsupport::TempDeviceRoot::Use::Device};
    TestUiDispatcher ui;
    ManualTimers timers;
};

} // namespace tickertest
