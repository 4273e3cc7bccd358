// The activator: "-t" only schedules the next midnight run; a scheduled run while the
// device is resuming resets the item's throttle and closes the shell with the guard
// pair, and every run schedules the next midnight, carried over month and year ends.
#include "activator/Activator.h"
#include "platform/clock/Clock.h"
#include "platform/clock/LocalTime.h"
#include "platform/power/PowerRecord.h"
#include "platform/power/SystemPowerState.h"
#include "platform/process/Scheduler.h"
#include "platform/registry/RegistryApi.h"
#include "tests/support/DebugCapture.h"
#include "tests/support/FakeShell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

namespace pclock = platform::clock;
namespace registry = platform::registry;
using platform::process::Scheduler;
using Trelin::Today::Activator;

namespace {

// Calls FakeShellRole during static initialisation, so it runs before main and before any test
// body starts.
const bool g_fakeShell = testsupport::FakeShellRole();

// Sets just these seven fields and checks no ranges, so callers must pass real calendar dates.
pclock::SystemTime At(uint16_t year, uint16_t month, uint16_t day, uint16_t hour, uint16_t minute, uint16_t second,
                     uint16_t ms = 0)
{
    pclock::SystemTime time;
    time.year = year;
    time.month = month;
    time.day = day;
    time.hour = hour;
    time.minute = minute;
    time.second = second;
    time.milliseconds = ms;
    return time;
}

// Reads the stored value back, with all bits set standing for a key that cannot be opened or a
// value that does not fit. The tests expect 77 or 0, so neither can be mistaken for that marker.
uint64_t LastLaunch()
{
    registry::Key key;
    if (registry::OpenKey(registry::HKEY_CURRENT_USER, u"Software\\Qxv\\Trelin", registry::KEY_READ, key) != 0)
        return ~0ull;
    uint64_t value = ~0ull;
    uint32_t size = sizeof value, type = 0;
    registry::QueryValue(key, u"LastLaunch", &type, reinterpret_cast<uint8_t *>(&value), &size);
    registry::CloseKey(key);
    // The query may change size and type; a value counts only if it is exactly 8 bytes of binary
    // data.
    return size == 8 && type == registry::REG_BINARY ? value : ~0ull;
}

// Writes the 8 raw bytes as REG_BINARY, the one type and size that LastLaunch accepts.
void SetLastLaunch(uint64_t value)
{
    registry::Key key;
    registry::CreateKey(registry::HKEY_CURRENT_USER, u"Software\\Qxv\\Trelin", key);
    registry::SetValue(key, u"LastLaunch", registry::REG_BINARY, reinterpret_cast<const uint8_t *>(&value), 8);
    registry::CloseKey(key);
}

class ActivatorTest : public ::testing::Test {
protected:
    // Runs left by an earlier test would break Scheduled, which insists on exactly one.
    void SetUp() override { std::filesystem::remove_all(Scheduler::Folder()); }
    void TearDown() override
    {
        // Clock and power state outlive a test, so each is put back whether or not the test
        // changed it.
        pclock::SetFakeLocalTime(std::nullopt);
        pclock::SetFake(false);
        platform::power::SetSystemPowerState(u"on");
    }
    // Returns a sentence instead of a time when the run count or the program is wrong, so a failed
    // comparison explains itself.
    static std::string Scheduled()
    {
        const auto runs = Scheduler::Runs();
        if (runs.size() != 1 || runs[0].program != u"\\windows\\TrelinActivateToday.exe")
            return "not one run of the activator";
        return Scheduler::FormatTime(runs[0].at);
    }
};

TEST_F(ActivatorTest, OnlyALowerCaseDashTSchedulesOnly)
{
    struct Case {
        const char16_t *line;
        // How many times "-t" is counted: "-t -t" gives 2, "-x -t" gives 1 because the unknown
        // option is passed over, and "-T" gives 0.
        int options;
    } cases[] = {
        {u"-t", 1},     {u"   \t-t", 1}, {u"-t -t", 2},  {u"-x -t", 1},        {u"-T", 0}, {u"t", 0},
        {u"/t", 0},     {u"", 0},        {u"-", 0},      {u"-tx", 1},          {u"AppRunAtTime", 0},
        {u"-t x -t", 1}, // parsing stops at the first word that is not an option
    };
    for (const Case &c : cases)
        EXPECT_EQ(Activator::ScheduleOptions(c.line), c.options)
            << std::string(c.line, c.line + std::char_traits<char16_t>::length(c.line));
}

TEST_F(ActivatorTest, TheNextMidnightCarriesOverMonthAndYearEnds)
{
    struct Case {
        pclock::SystemTime now;
        const char *midnight;
    } cases[] = {
        {At(2024, 12, 31, 23, 59, 59, 999), "2025-01-01 00:00:00"},
        {At(2025, 3, 3, 0, 0, 0), "2025-03-04 00:00:00"}, // at midnight exactly: a day later
        {At(2024, 2, 28, 12, 0, 0), "2024-02-29 00:00:00"},
        {At(2023, 2, 28, 12, 0, 0), "2023-03-01 00:00:00"},
        {At(2025, 4, 30, 6, 30, 0), "2025-05-01 00:00:00"},
    };
    for (const Case &c : cases) {
        const pclock::SystemTime midnight = Activator::NextMidnight(c.now);
        EXPECT_EQ(Scheduler::FormatTime(midnight), c.midnight);
        // Checked apart because the expected text has no milliseconds; the first case starts at
        // 999 of them.
        EXPECT_EQ(midnight.milliseconds, 0);
    }
}

TEST_F(ActivatorTest, DashTSchedulesAndClosesNothingWhateverThePowerState)
{
    testsupport::PeerProcess shell("fake-shell");
    ASSERT_EQ(shell.ReadLine(), "ready");
    platform::power::SetSystemPowerState(u"resuming");
    // 77 is a marker: a reset would turn it into 0.
    SetLastLaunch(77);
    pclock::SetFakeLocalTime(At(2024, 12, 31, 23, 59, 59));
    testsupport::DebugCapture output;
    EXPECT_EQ(Activator::Run(u"-t -t"), 0);
    EXPECT_EQ(output.Count(u"[scheduler] \\windows\\TrelinActivateToday.exe runs at 2025-01-01 00:00:00"), 2u)
        << "registered twice, as asked";
    EXPECT_EQ(Scheduled(), "2025-01-01 00:00:00") << "one run all the same";
    EXPECT_EQ(LastLaunch(), 77u);
    EXPECT_EQ(testsupport::FakeShellLogCount("close honoured"), 0u);
    const auto records = platform::power::PowerRecords();
    const std::string pid = std::to_string(getpid());
    // The switch to unattended may stand anywhere in the records, but the switch back must be the
    // last one.
    EXPECT_NE(std::find(records.begin(), records.end(), "unattended on " + pid), records.end());
    EXPECT_EQ(records.back(), "unattended off " + pid) << "unattended until the very end";
}

TEST_F(ActivatorTest, AScheduledRunClosesTheShellOnlyWhenResuming)
{
    testsupport::PeerProcess shell("fake-shell");
    ASSERT_EQ(shell.ReadLine(), "ready");
    SetLastLaunch(77);
    pclock::SetFakeLocalTime(At(2025, 1, 1, 0, 0, 0));
    pclock::SetFake(true); // the pause after closing costs no real time
    // "Resuming!" shows that a longer word does not match; "RESUMING" further down does, so case
    // is ignored.
    for (const char16_t *state : {u"on", u"suspended", u"Resuming!"}) {
        platform::power::SetSystemPowerState(state);
        EXPECT_EQ(Activator::Run(u"AppRunAtTime"), 0);
        EXPECT_EQ(Scheduled(), "2025-01-02 00:00:00");
    }
    EXPECT_EQ(LastLaunch(), 77u);
    EXPECT_EQ(testsupport::FakeShellLogCount("close honoured"), 0u);

    // "-T" is no option of the activator's: a scheduled run like any other.
    platform::power::SetSystemPowerState(u"RESUMING");
    EXPECT_EQ(Activator::Run(u"-T"), 0);
    EXPECT_EQ(Scheduled(), "2025-01-02 00:00:00");
    EXPECT_EQ(testsupport::FakeShellLogCount("close honoured"), 1u) << "closed with the guard pair";
    EXPECT_EQ(testsupport::FakeShellLogCount("close ignored"), 0u);
    // Exit code 0 means the shell ended by itself and was not killed.
    EXPECT_EQ(shell.Wait(), 0);
    EXPECT_EQ(LastLaunch(), 0u) << "reset for the item's throttle";

    // No shell: nothing to close, and the throttle is left as it is.
    SetLastLaunch(77);
    // The power state is still "RESUMING", so the missing shell alone explains why the marker
    // stays.
    EXPECT_EQ(Activator::Run(u"AppRunAtTime"), 0);
    EXPECT_EQ(LastLaunch(), 77u);
    EXPECT_EQ(Scheduled(), "2025-01-02 00:00:00");
}

TEST_F(ActivatorTest, AShellThatDoesNotCloseIsEndedAfterFiveSeconds)
{
    testsupport::PeerProcess shell("deaf-shell");
    ASSERT_EQ(shell.ReadLine(), "ready");
    platform::power::SetSystemPowerState(u"resuming");
    pclock::SetFake(true);
    // Time passes in five-second steps once the shell has let the close go by, and
    // not before: the close was sent, then waited for.
    std::atomic<bool> done{false};
    // Run blocks while it waits on the fake clock, so another thread has to move the time on.
    std::thread later([&] {
        // A limit of 20 real seconds keeps the thread from looping for good if the close is never
        // logged.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done && std::chrono::steady_clock::now() < end) {
            // 5001 ms times 1,000,000 is 5.001 s in nanoseconds, just past the five-second limit.
            if (testsupport::FakeShellLogCount("close ignored") > 0)
                pclock::AdvanceFake(5001LL * 1000000);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    EXPECT_EQ(Activator::Run(u""), 0);
    // Must be set before the join, or the thread would go on until its 20 seconds are over.
    done = true;
    later.join();
    EXPECT_EQ(testsupport::FakeShellLogCount("close ignored"), 1u);
    // 128 + 9 is 137, the usual way to report a process ended by signal 9, SIGKILL.
    EXPECT_EQ(shell.Wait(), 128 + 9) << "ended by the activator";
}

} // namespace
