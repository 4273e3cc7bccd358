// The scheduler: one run per program, kept in the device root, started once when its
// local time has come; a kept list that is not well formed is refused, not trusted.
#include "platform/clock/DeviceClock.h"
#include "platform/clock/LocalTime.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/power/SystemPowerState.h"
#include "platform/process/Program.h"
#include "platform/process/Scheduler.h"
#include "platform/power/SchedulerWatch.h"
#include "tests/support/DeviceTool.h"
#include "tests/support/FifoRelease.h"
#include "tests/support/PeerProcess.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace process = platform::process;
namespace pclock = platform::clock;
namespace fs = std::filesystem;
using process::Scheduler;

namespace {

// Evaluated before main, as an initializer at namespace scope. The programs the scheduler starts
// are links to this test binary, and this role lets such a copy return 0 rather than run the tests
// again.
const bool g_quick = testsupport::PeerRole("quick", [] { return 0; });

// Neither checks the date nor fills in the day of the week, so a test can pass on 30 February and
// can see that the scheduler works out the weekday itself.
pclock::SystemTime At(uint16_t year, uint16_t month, uint16_t day, uint16_t hour, uint16_t minute, uint16_t second)
{
    pclock::SystemTime time;
    time.year = year;
    time.month = month;
    time.day = day;
    time.hour = hour;
    time.minute = minute;
    time.second = second;
    return time;
}

class SchedulerTest : public ::testing::Test {
protected:
    // Gives each test an empty schedule, two startable programs and an empty start log. The device
    // root itself is kept between tests, so only what these tests use is renewed.
    void SetUp() override
    {
        fs::remove_all(Scheduler::Folder());
        const fs::path windows = fs::path(platform::fs::DeviceRoot()) / "Windows";
        fs::create_directories(windows);
        for (const char *name : {"alarm.exe", "TrelinActivateToday.exe"}) {
            // The old link goes first because create_symlink throws when the name is taken. The
            // new one points at the path read from /proc/self/exe; a link to /proc/self/exe itself
            // would mean whichever process opens it.
            fs::remove(windows / name);
            fs::create_symlink(fs::read_symlink("/proc/self/exe"), windows / name);
        }
        setenv("TRELIN_TEST_PEER", "quick", 1); // what a started copy does
        process::ClearStartLog();
    }
    // The variable, the faked time, the clock offset and the power state all belong to the
    // process, so a test that left one changed would alter the next one.
    void TearDown() override
    {
        unsetenv("TRELIN_TEST_PEER");
        pclock::SetFakeLocalTime(std::nullopt);
        pclock::SetDeviceClockOffset(0);
        platform::power::SetSystemPowerState(u"on");
    }
};

TEST_F(SchedulerTest, OneRunPerProgramSoonestFirst)
{
    // The later time is registered first, so the order seen below comes from the times and not
    // from the order of the calls.
    const pclock::SystemTime midnight = At(2025, 1, 1, 0, 0, 0);
    ASSERT_TRUE(Scheduler::RunAppAtTime(u"\\windows\\TrelinActivateToday.exe", &midnight));
    const pclock::SystemTime earlier = At(2024, 12, 31, 7, 30, 0);
    ASSERT_TRUE(Scheduler::RunAppAtTime(u"\\Windows\\alarm.exe", &earlier));
    ASSERT_TRUE(Scheduler::RunAppAtTime(u"\\WINDOWS\\TRELINACTIVATETODAY.EXE", &midnight)) << "again: replaced";

    // Three registrations leave two runs: programs are matched without regard to case, and the
    // spelling given last is the one kept, as the check after the cancel shows.
    auto runs = Scheduler::Runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].program, u"\\Windows\\alarm.exe");
    EXPECT_EQ(Scheduler::FormatTime(runs[0].at), "2024-12-31 07:30:00");
    EXPECT_EQ(Scheduler::FormatTime(runs[1].at), "2025-01-01 00:00:00");
    // Days count from Sunday as 0, which makes Wednesday 3. The time passed in had no weekday set.
    EXPECT_EQ(runs[1].at.dayOfWeek, 3) << "a Wednesday";

    ASSERT_TRUE(Scheduler::RunAppAtTime(u"\\Windows\\alarm.exe", nullptr)) << "no time cancels";
    runs = Scheduler::Runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].program, u"\\WINDOWS\\TRELINACTIVATETODAY.EXE");

    // A day the month does not have is refused rather than carried over into March.
    const pclock::SystemTime noDay = At(2025, 2, 30, 0, 0, 0);
    EXPECT_FALSE(Scheduler::RunAppAtTime(u"\\Windows\\alarm.exe", &noDay));
    EXPECT_FALSE(Scheduler::RunAppAtTime(u"", &midnight));
    EXPECT_FALSE(Scheduler::RunAppAtTime(u"a\tb", &midnight)) << "would break the list's lines";
}

TEST_F(SchedulerTest, ARunStartsOnceWhenItsTimeHasCome)
{
    const pclock::SystemTime midnight = At(2025, 1, 1, 0, 0, 0);
    ASSERT_TRUE(Scheduler::RunAppAtTime(u"\\Windows\\TrelinActivateToday.exe", &midnight));
    // One second short of the time, nothing starts and the run stays on the list.
    pclock::SetFakeLocalTime(At(2024, 12, 31, 23, 59, 59));
    EXPECT_TRUE(Scheduler::RunDue().empty());
    EXPECT_EQ(Scheduler::Runs().size(), 1u);

    // A time equal to the run's own already counts as due.
    pclock::SetFakeLocalTime(At(2025, 1, 1, 0, 0, 0));
    const std::vector<int> started = Scheduler::RunDue();
    ASSERT_EQ(started.size(), 1u);
    // RunDue returns process ids without waiting for the programs, so the test waits for each to
    // end before it goes on.
    for (const int pid : started)
        EXPECT_TRUE(process::WaitForProgram(pid, process::kWaitForever, nullptr));
    EXPECT_TRUE(Scheduler::RunDue().empty()) << "taken off the list";
    EXPECT_TRUE(Scheduler::Runs().empty());

    // SetUp emptied the log, so its one entry is this start. The program gets AppRunAtTime as its
    // only argument.
    const auto log = process::StartLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].program, u"\\Windows\\TrelinActivateToday.exe");
    EXPECT_EQ(log[0].arguments, std::vector<std::string>{"AppRunAtTime"});
}

TEST_F(SchedulerTest, TheKeptListIsCheckedWhenRead)
{
    // The good rows show what is tolerated: comments, blank lines, CRLF ends, a last line without
    // a newline and runs out of time order. In the bad rows, 2023 is no leap year, hours end at
    // 23, months need two digits, and the byte F0 opens a UTF-8 sequence that a second F0 cannot
    // continue.
    struct Case {
        const char *text;
        size_t runs; // when well formed
        bool good;
    } cases[] = {
        {"", 0, true},
        {"# a comment\n\n2025-01-01 00:00:00\t\\Windows\\a.exe\r\n", 1, true},
        {"2025-01-01 00:00:00\ta.exe\n2024-01-01 00:00:00\tb.exe", 2, true},
        {"2025-01-01 00:00:00 a.exe\n", 0, false},       // no tab
        {"2025-13-01 00:00:00\ta.exe\n", 0, false},      // no such month
        {"2023-02-29 00:00:00\ta.exe\n", 0, false},      // no such day
        {"2025-01-01 24:00:00\ta.exe\n", 0, false},
        {"2025-1-01 00:00:00\ta.exe\n", 0, false},
        {"2025-01-01 00:00:00\t\n", 0, false},           // no program
        {"2025-01-01 00:00:00\ta\tb\n", 0, false},
        {"2025-01-01 00:00:00\t\\\xf0\xf0.exe\n", 0, false}, // not UTF-8
    };
    // Each text gets a fresh list and error, so a refused one must leave no runs and give a
    // reason, and a good one must leave the error unset.
    for (const Case &c : cases) {
        std::vector<Scheduler::Run> runs;
        std::string error;
        EXPECT_EQ(Scheduler::Parse(c.text, runs, error), c.good) << c.text;
        EXPECT_EQ(runs.size(), c.runs) << c.text;
        EXPECT_EQ(error.empty(), c.good) << c.text;
    }
    // The loop includes kMaxRuns itself and so writes one line too many. Each line names a
    // different program, so the count cannot shrink by one run replacing another.
    std::string many;
    for (size_t i = 0; i <= Scheduler::kMaxRuns; ++i)
        many += "2025-01-01 00:00:00\tp" + std::to_string(i) + ".exe\n";
    std::vector<Scheduler::Run> runs;
    std::string error;
    EXPECT_FALSE(Scheduler::Parse(many, runs, error));
    // A text of '#' signs alone is one long comment line and would be well formed, so only its
    // size can get it refused.
    EXPECT_FALSE(Scheduler::Parse(std::string(Scheduler::kMaxFileBytes + 1, '#'), runs, error));

    // A list spoilt on disk starts nothing and is replaced by the next registration.
    std::ofstream(Scheduler::Folder() + "/runs.txt") << "2000-01-01 00:00:00 \\Windows\\alarm.exe\n";
    // The spoilt line has a space where the tab belongs. Its time is long past, so it would start
    // the alarm here if it were read leniently.
    EXPECT_TRUE(Scheduler::Runs().empty());
    EXPECT_TRUE(Scheduler::RunDue().empty());
    const pclock::SystemTime midnight = At(2025, 1, 1, 0, 0, 0);
    EXPECT_TRUE(Scheduler::RunAppAtTime(u"\\Windows\\alarm.exe", &midnight));
    EXPECT_EQ(Scheduler::Runs().size(), 1u);
}

// Waits (with a deadline) for the watch to have looked at the schedule again.
bool WaitForPasses(const platform::power::SchedulerWatch &watch, int passes)
{
    // The steady clock keeps this deadline apart from the device's clock, which the tests move by
    // a day.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (watch.Passes() < passes) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST_F(SchedulerTest, TheWatchStartsRunsOnTimeWhileTheDeviceIsAwake)
{
    // The watch looks at the schedule by itself from here on; the test never calls RunDue. Its
    // first pass is awaited so that the steps below meet a watch already at work.
    platform::power::SchedulerWatch watch;
    ASSERT_TRUE(watch.Running());
    ASSERT_TRUE(WaitForPasses(watch, 1));

    // Due by the device's clock, set a day ahead: a sleeping device starts nothing.
    platform::power::SetSystemPowerState(u"suspended");
    const pclock::SystemTime now = pclock::GetLocalTime();
    ASSERT_TRUE(Scheduler::RunAppAtTime(u"\\Windows\\alarm.exe", &now));
    // The count is read before the clock moves, so that the wait is for a further pass. Without
    // that wait, a start count of 0 could just mean that the watch had not looked yet.
    int passes = watch.Passes();
    ASSERT_TRUE(pclock::SetDeviceClockOffset(24 * 3600));
    ASSERT_TRUE(WaitForPasses(watch, passes + 1));
    EXPECT_EQ(watch.Started(), 0);
    EXPECT_EQ(Scheduler::Runs().size(), 1u);

    // Nothing is registered again: waking the device must be enough for the watch to start the run
    // it held back.
    platform::power::SetSystemPowerState(u"on");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The loop ends at the first start or at the deadline, and the check after it tells the two
    // apart.
    while (watch.Started() == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(watch.Started(), 1);
    EXPECT_TRUE(Scheduler::Runs().empty());
}

TEST_F(SchedulerTest, AListThatIsNotAFileEndsTheToolsPromptlyWithAnError)
{
    // A FIFO, which a plain open waits on for a writer that never comes.
    ASSERT_EQ(mkfifo((Scheduler::Folder() + "/runs.txt").c_str(), 0600), 0);
    const std::string root = platform::fs::DeviceRoot();
    // Showing the schedule fails on a list it cannot read, while resuming the device must succeed
    // in spite of it.
    struct Case {
        std::vector<std::string> args;
        int status;
        const char *error;
    } cases[] = {
        {{"schedule"}, 1, "not a regular file"},
        {{"power", "resume"}, 0, ""}, // nothing due that can be read: the device wakes all the same
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args[0]);
        // The deadline only keeps a hang from holding the suite; the tools end at once.
        const BoundedRun run = RunDeviceToolWithin(root, c.args, 60);
        EXPECT_FALSE(run.killed) << "still waiting on the list";
        EXPECT_EQ(run.status, c.status) << run.errors;
        EXPECT_NE(run.errors.find(c.error), std::string::npos) << run.errors;
    }
    // The list begins with one run in it, so finding it empty afterwards proves that the call came
    // back and delivered its result.
    std::vector<Scheduler::Run> runs{Scheduler::Run{}};
    EXPECT_TRUE(testsupport::ReturnsWithoutWaitingOn(Scheduler::Folder() + "/runs.txt", Scheduler::Runs, runs));
    EXPECT_TRUE(runs.empty());
    const pclock::SystemTime midnight = At(2025, 1, 1, 0, 0, 0);
    // As a spoilt list is, the FIFO is replaced by the next registration.
    bool registered = false;
    // Registering both reads the old list and writes a new one, so neither step may block on the
    // FIFO. Reading the run back afterwards shows that an ordinary file has taken its place.
    EXPECT_TRUE(testsupport::ReturnsWithoutWaitingOn(
        Scheduler::Folder() + "/runs.txt",
        [&midnight] { return Scheduler::RunAppAtTime(u"\\Windows\\alarm.exe", &midnight); }, registered));
    EXPECT_TRUE(registered);
    EXPECT_EQ(Scheduler::Runs().size(), 1u);
}

TEST_F(SchedulerTest, NoLinkInTheSchedulersFolderLeadsAWriteOutOfTheRoot)
{
    // This folder lies beside the root, yet its path begins with the root's whole path, so a plain
    // comparison of prefixes would take it for a place inside.
    const std::string outside = platform::fs::DeviceRoot() + "-outside";
    fs::remove_all(outside);
    fs::create_directories(outside);
    const std::string folder = Scheduler::Folder();
    const pclock::SystemTime midnight = At(2025, 1, 1, 0, 0, 0);
    // Opening a dangling link with leave to create would make its target, and opening a link to a
    // real file could change that file; the two lock cases cover one each. A lock that is a link
    // makes the registration fail, whereas a link under the temporary name does not stand in its
    // way.
    struct Case {
        const char *what;
        const char *name; // in the scheduler's folder
        std::string target;
        bool registers; // the list is written all the same, beside the link
    } cases[] = {
        {"a dangling lock", "runs.lock", outside + "/made.lock", false},
        {"a lock linked to a file outside", "runs.lock", outside + "/kept.txt", false},
        {"a link where an older writer put its temporary list", nullptr, outside + "/made.txt", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Removing the folder deletes the last case's link without following it, so the files
        // outside stay and `kept.txt` is written anew for each case.
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::ofstream(outside + "/kept.txt") << "kept";
        // The temporary name ends in a process id known only at run time, so its row holds null
        // and the name is built here. The registration runs in this same process, so getpid gives
        // the matching number.
        const std::string name = c.name ? c.name : "runs.txt." + std::to_string(getpid());
        fs::create_symlink(c.target, folder + "/" + name);
        EXPECT_EQ(Scheduler::RunAppAtTime(u"\\Windows\\alarm.exe", &midnight), c.registers);
        EXPECT_FALSE(fs::exists(outside + "/made.lock"));
        EXPECT_FALSE(fs::exists(outside + "/made.txt"));
        std::ifstream kept(outside + "/kept.txt");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept");
        EXPECT_TRUE(fs::is_symlink(folder + "/" + name)) << "the link itself stays";
    }
    // The folder itself a link out: nothing is written there either.
    fs::remove_all(folder);
    // With the folder itself a link, even ordinary names such as runs.lock would land outside, so
    // the registration must fail before it makes the lock or the list.
    fs::create_directory_symlink(outside, folder);
    EXPECT_FALSE(Scheduler::RunAppAtTime(u"\\Windows\\alarm.exe", &midnight));
    EXPECT_FALSE(fs::exists(outside + "/runs.lock"));
    EXPECT_FALSE(fs::exists(outside + "/runs.txt"));
    // This removes the link alone; the folder it points to is cleared by the next call.
    fs::remove(folder);
    fs::remove_all(outside);
}

} // namespace
