// Process handles: waiting for a process of the user, ending it, and naming its
// program as the phone does.
#include "platform/fs/CePath.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/process/ProcessHandle.h"
#include "platform/process/Program.h"
#include "platform/process/Waitable.h"
#include "tests/support/PeerProcess.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>

namespace process = platform::process;
namespace fs = std::filesystem;
using testsupport::PeerProcess;

namespace {

// Ends with 7 after one line of input, a code the test can tell from a plain success or a kill.
int WaitForInput()
{
    testsupport::PeerSay("running");
    testsupport::PeerHear();
    return 7;
}

const bool g_waiter = testsupport::PeerRole("waiter", WaitForInput);

// Started as a program: runs until it is ended.
const bool g_pauser = testsupport::PeerRole("pauser", [] {
    // pause returns after a handled signal, hence the loop.
    for (;;)
        pause();
    // Gives the lambda its int return type; the loop above does not end.
    return 0;
});

TEST(ProcessHandleTest, WaitsForTheProcessAndEndsIt)
{
    PeerProcess peer("waiter");
    ASSERT_EQ(peer.ReadLine(), "running");
    auto handle = process::ProcessHandle::Open(peer.Pid());
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->Pid(), peer.Pid());
    EXPECT_FALSE(handle->HasEnded());
    // A limit of 0 only asks, without blocking.
    EXPECT_FALSE(handle->Wait(0));

    peer.WriteLine("end");
    EXPECT_TRUE(handle->Wait(process::kInfinite));
    EXPECT_TRUE(handle->HasEnded());
    // The handle's wait must leave the exit status in place: the peer object collects it
    // afterwards and still gets 7.
    EXPECT_EQ(peer.Wait(), 7);
    EXPECT_FALSE(handle->Terminate(0xFFFFFFFF)) << "it has ended already";

    PeerProcess stuck("waiter");
    ASSERT_EQ(stuck.ReadLine(), "running");
    auto other = process::ProcessHandle::Open(stuck.Pid());
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(other->Terminate(0xFFFFFFFF));
    EXPECT_TRUE(other->Wait(process::kInfinite));
    // A process ended by a signal has no exit code of its own, and 0xFFFFFFFF would not fit in
    // one. The code passed to Terminate is therefore read back from the handle, while the parent
    // sees 128 + 9 = 137.
    EXPECT_EQ(other->ExitCodeGiven(), 0xFFFFFFFFu);
    EXPECT_EQ(stuck.Wait(), 128 + 9) << "ended at once, by the kill signal";
}

TEST(ProcessHandleTest, OnlyProcessesOfTheUserOpen)
{
    EXPECT_EQ(process::ProcessHandle::Open(0), nullptr);
    EXPECT_EQ(process::ProcessHandle::Open(-1), nullptr);
    // 0x3FFFFFFF is 1073741823, far above the highest pid Linux gives out, 4194304.
    EXPECT_EQ(process::ProcessHandle::Open(0x3FFFFFFF), nullptr) << "no such process";
    // Root may act on the first process too, so the check holds only for an ordinary user.
    if (getuid() != 0) {
        EXPECT_EQ(process::ProcessHandle::Open(1), nullptr) << "the system's first process is not the user's";
    }
    EXPECT_NE(process::ProcessHandle::Open(getpid()), nullptr);
}

TEST(ProcessHandleTest, NamesTheProgramAsThePhoneDoes)
{
    // A program started from the device root is named by its phone path, whatever the
    // executable behind the link.
    const fs::path windows = fs::path(platform::fs::DeviceRoot()) / "Windows";
    fs::create_directories(windows);
    fs::remove(windows / "cprog.exe");
    // Reading the link gives the path of this test program, so cprog.exe is a second name for it.
    fs::create_symlink(fs::read_symlink("/proc/self/exe"), windows / "cprog.exe");
    // The child inherits this variable and so takes the role "pauser". It is cleared right after
    // the start, so that later children do not take the role too.
    setenv("TRELIN_TEST_PEER", "pauser", 1);
    const process::StartResult started = process::StartProgram(u"\\Windows\\cprog.exe", u"");
    unsetenv("TRELIN_TEST_PEER");
    ASSERT_TRUE(started) << started.message;
    auto handle = process::ProcessHandle::Open(started.pid);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->ProgramPath(), u"\\Windows\\cprog.exe");
    // The pauser does not end by itself, so it is ended here and waited for.
    handle->Terminate(0);
    EXPECT_TRUE(handle->Wait(process::kInfinite));

    auto self = process::ProcessHandle::Open(getpid());
    EXPECT_EQ(self->ProgramPath()[0], u'/') << "outside the device root: the host's path";
}

} // namespace
