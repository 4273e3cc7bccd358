// The system power state's name and unattended mode, shared by the device's processes
// and recorded; `trelin-device power resume` wakes the device and starts what the
// scheduler has due while the state says "resuming".
#include "platform/clock/DeviceClock.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/power/PowerPolicy.h"
#include "platform/power/PowerRecord.h"
#include "platform/power/SystemPowerState.h"
#include "platform/fs/RuntimeFolder.h"
#include "platform/process/Scheduler.h"
#include "tests/support/DeviceTool.h"
#include "tests/support/PeerProcess.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

// POSIX leaves this declaration to the program. Passing it on lets a variable set with setenv
// reach the device program and what that starts.
extern char **environ;

namespace power = platform::power;
namespace fs = std::filesystem;

namespace {

// Runs the device program to its end and gives its exit code, or -1 when it did not start or was
// ended by a signal.
int RunDevice(const std::vector<std::string> &arguments)
{
    std::vector<std::string> args = {TRELIN_DEVICE_PROGRAM};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char *> argv;
    for (std::string &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Started by the scheduler: writes the power state it finds.
const bool g_probe = testsupport::PeerRole("power-probe", [] {
    // This runs in the process the scheduler started, not in the test. The file in the runtime
    // folder is how its finding gets back.
    std::u16string state;
    power::GetSystemPowerState(state);
    // Each UTF-16 unit is narrowed to one char, which is enough for plain ASCII names such as
    // "resuming".
    std::ofstream(platform::fs::RuntimePath("probe.txt")) << std::string(state.begin(), state.end());
    return 0;
});

// Looks for a record equal to the whole line; a line that merely contains the text does not count.
bool Recorded(const std::string &line)
{
    const auto records = power::PowerRecords();
    return std::find(records.begin(), records.end(), line) != records.end();
}

TEST(SystemPowerStateTest, TheStateIsNamedAndRecorded)
{
    std::u16string state;
    ASSERT_TRUE(power::GetSystemPowerState(state));
    EXPECT_EQ(state, u"on") << "until something says otherwise";
    ASSERT_TRUE(power::SetSystemPowerState(u"resuming"));
    ASSERT_TRUE(power::GetSystemPowerState(state));
    EXPECT_EQ(state, u"resuming");
    EXPECT_TRUE(Recorded("state resuming"));

    EXPECT_FALSE(power::SetSystemPowerState(u""));
    EXPECT_FALSE(power::SetSystemPowerState(std::u16string(power::kMaxPowerStateName + 1, u'x')));
    // With the line break let through, this one name would add a second line that reads like a
    // genuine "state off" record.
    EXPECT_FALSE(power::SetSystemPowerState(u"on\nstate off")) << "one record, one line";

    // Written straight to the file, because the setter refuses a name this long. Reading has to
    // apply the limit by itself.
    std::ofstream(platform::fs::RuntimePath("state/power-state")) << std::string(2000, 'x');
    EXPECT_FALSE(power::GetSystemPowerState(state)) << "longer than any name the power manager gives";
    // The variable still held "resuming" from above, so a failed read must clear it and not leave
    // the old name behind.
    EXPECT_TRUE(state.empty());
    // Replaces the overlong file, so that later tests in this process find a readable state.
    power::SetSystemPowerState(u"on");
}

TEST(SystemPowerStateTest, UnattendedModeIsCountedAndRecorded)
{
    EXPECT_TRUE(power::PowerPolicyNotify(power::PPN_UNATTENDEDMODE, 1));
    EXPECT_EQ(power::UnattendedRequests(), 1);
    EXPECT_TRUE(power::PowerPolicyNotify(power::PPN_UNATTENDEDMODE, 0));
    EXPECT_EQ(power::UnattendedRequests(), 0);
    // One release more than there were requests: it is accepted, but the count stays at 0.
    EXPECT_TRUE(power::PowerPolicyNotify(power::PPN_UNATTENDEDMODE, 0));
    EXPECT_EQ(power::UnattendedRequests(), 0) << "never below none";
    EXPECT_FALSE(power::PowerPolicyNotify(0x77, 1));
    const std::string pid = std::to_string(getpid());
    // The records carry the id of the process that made the request, here the test's own.
    EXPECT_TRUE(Recorded("unattended on " + pid));
    EXPECT_TRUE(Recorded("unattended off " + pid));
}

TEST(SystemPowerStateTest, AResumeStartsWhatIsDueWhileResuming)
{
    const fs::path windows = fs::path(platform::fs::DeviceRoot()) / "Windows";
    fs::create_directories(windows);
    // Creating a link fails if the name is taken, so one left from before goes first.
    fs::remove(windows / "TrelinActivateToday.exe");
    // The link leads to this test program itself. What the scheduler starts is therefore this
    // binary, which the environment variable set below turns into the probe.
    fs::create_symlink(fs::read_symlink("/proc/self/exe"), windows / "TrelinActivateToday.exe");

    ASSERT_EQ(RunDevice({"power", "suspend"}), 0);
    // Ten seconds before the scheduled time, so the first resume has nothing to start.
    ASSERT_EQ(RunDevice({"clock", "set", "2031-12-31 23:59:50"}), 0);
    platform::clock::SystemTime midnight;
    midnight.year = 2032;
    midnight.month = 1;
    midnight.day = 1;
    ASSERT_TRUE(platform::process::Scheduler::RunAppAtTime(u"\\Windows\\TrelinActivateToday.exe", &midnight));
    ASSERT_EQ(RunDevice({"power", "resume"}), 0);
    EXPECT_FALSE(fs::exists(platform::fs::RuntimePath("probe.txt"))) << "not due yet";

    ASSERT_EQ(RunDevice({"clock", "set", "2032-01-01 00:00:00"}), 0);
    // Set only around this one resume: the device program inherits it and passes it on to the
    // program it starts. It is removed at once so that later children do not take the role.
    setenv("TRELIN_TEST_PEER", "power-probe", 1);
    const int resumed = RunDevice({"power", "resume"});
    unsetenv("TRELIN_TEST_PEER");
    ASSERT_EQ(resumed, 0);
    std::ifstream probe(platform::fs::RuntimePath("probe.txt"));
    std::string seen;
    std::getline(probe, seen);
    // The probe read the state while it ran, so this shows it was started after the state became
    // "resuming" and before it went back to "on".
    EXPECT_EQ(seen, "resuming");
    std::u16string state;
    power::GetSystemPowerState(state);
    EXPECT_EQ(state, u"on") << "awake once the woken programs are done";
    // A run that has been started is used up; otherwise the next resume would start it again.
    EXPECT_TRUE(platform::process::Scheduler::Runs().empty());
    // Takes back the clock set to 2032, which would otherwise carry over into later tests.
    platform::clock::SetDeviceClockOffset(0);
}

TEST(SystemPowerStateTest, StateFilesThatAreNoFilesOrLinksNeitherHangNorLeadWritesOut)
{
    const std::string state = platform::fs::RuntimePath("state/power-state");
    const std::string record = platform::fs::RuntimePath("state/power.log");
    const std::string outside = platform::fs::DeviceRoot() + "/outside-power";
    fs::create_directories(outside);
    std::ofstream(outside + "/kept.txt") << "kept\n";
    // Both names must be free, as mkfifo and create_symlink fail on an existing file.
    fs::remove(state);
    fs::remove(record);
    // A FIFO as the state: asking for it must answer at once.
    ASSERT_EQ(mkfifo(state.c_str(), 0600), 0);
    // Opening a FIFO to read normally blocks until someone writes, and nobody does here. The
    // bounded run turns such a hang into a failed check instead of a stuck test.
    const BoundedRun asked = RunOnDeviceRootWithin(TRELIN_DEVICE_PROGRAM, platform::fs::DeviceRoot(), {"power"}, 60);
    EXPECT_FALSE(asked.killed) << "still waiting on the state";
    EXPECT_EQ(asked.status, 1) << asked.errors;
    // A link as the record: the state is stored, the record never written through it.
    fs::create_symlink(outside + "/kept.txt", record);
    const BoundedRun set = RunOnDeviceRootWithin(TRELIN_DEVICE_PROGRAM, platform::fs::DeviceRoot(), {"power", "on"}, 60);
    EXPECT_FALSE(set.killed);
    // The command succeeds although its record could not be written: the state counts, the record
    // does not.
    EXPECT_EQ(set.status, 0) << set.errors;
    std::ifstream kept(outside + "/kept.txt");
    // The file behind the link must hold its one line and nothing more; a record written through
    // the link would show here.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept\n");
    // Removes the link itself, not the file it leads to, so that later records go to a regular
    // file again.
    fs::remove(record);
    fs::remove_all(outside);
}

} // namespace
