// Events: automatic and manual reset, shared by name between processes for as long as
// some process holds them, and waited for together with other objects.
#include "platform/clock/Clock.h"
#include "platform/process/NamedEvent.h"
#include "platform/fs/RuntimeFolder.h"
#include "platform/fs/DeviceRoot.h"
#include "tests/support/DeviceTool.h"
#include "tests/support/PeerProcess.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <chrono>
#include <thread>

using platform::process::kInfinite;
using platform::process::kWaitFailed;
using platform::process::kWaitTimeout;
using platform::process::NamedEvent;
using platform::process::WaitForAny;
using testsupport::PeerProcess;

namespace {

// Holds the event named on its command line; sets it when told "set", then holds it
// until its input ends.
int HoldEvent()
{
    // The name comes as the first input line. Widening it byte by byte to UTF-16 is right for
    // ASCII names only.
    const std::string name = testsupport::PeerHear();
    bool existed = false;
    auto event = NamedEvent::Create(std::u16string(name.begin(), name.end()), false, false, &existed);
    testsupport::PeerSay(!event ? "failed" : existed ? "opened" : "created");
    // An empty line counts as the end of input; leaving the loop drops the event and ends the
    // process.
    for (std::string line; !(line = testsupport::PeerHear()).empty();) {
        if (line == "set")
            testsupport::PeerSay(event->Set() ? "set" : "not set");
        // The limit of 20000 ms turns a signal that never comes into the answer "not taken", so
        // the test fails with a reason where an endless wait would hang it.
        if (line == "wait")
            testsupport::PeerSay(WaitForAny({event.get()}, 20000) == 0 ? "taken" : "not taken");
    }
    return 0;
}

// The bool exists so that the call runs during static initialisation, before main.
const bool g_holder = testsupport::PeerRole("event-holder", HoldEvent);

// Runs the same steps on an unnamed and a named event, since both must behave alike. Create takes
// the name, then whether the reset is manual, then whether the event starts set.
TEST(NamedEventTest, AutomaticAndManualReset)
{
    for (const char16_t *name : {u"", u"ResetKinds"}) {
        SCOPED_TRACE(name[0] ? "named" : "unnamed");
        auto automatic = NamedEvent::Create(name, false, true);
        ASSERT_NE(automatic, nullptr);
        EXPECT_EQ(WaitForAny({automatic.get()}, 0), 0) << "made set";
        EXPECT_EQ(WaitForAny({automatic.get()}, 0), kWaitTimeout) << "a wait takes the signal";
        // The signal is a flag and not a count: after two sets the first wait takes it and the
        // second finds nothing.
        automatic->Set();
        automatic->Set();
        EXPECT_EQ(WaitForAny({automatic.get()}, 0), 0);
        EXPECT_EQ(WaitForAny({automatic.get()}, 0), kWaitTimeout) << "two sets are one signal";
        automatic.reset();

        // An empty name stays empty, so that event stays unnamed. The named one becomes
        // "ResetKindsManual", which keeps it apart from the automatic event, because opening an
        // existing name would give that event's kind.
        auto manual = NamedEvent::Create(std::u16string(name) + (name[0] ? u"Manual" : u""), true, false);
        ASSERT_NE(manual, nullptr);
        EXPECT_EQ(WaitForAny({manual.get()}, 0), kWaitTimeout);
        manual->Set();
        EXPECT_EQ(WaitForAny({manual.get()}, 0), 0);
        EXPECT_EQ(WaitForAny({manual.get()}, 0), 0) << "stays set";
        EXPECT_TRUE(manual->IsSet());
        manual->Reset();
        EXPECT_EQ(WaitForAny({manual.get()}, 0), kWaitTimeout);
    }
}

TEST(NamedEventTest, AnotherProcessWakesAWaiterAndTakesTheSignal)
{
    // Starts as true so that the check below passes only if Create has written false.
    bool existed = true;
    auto mine = NamedEvent::Create(u"Qxv_A9_RESTART_START", false, false, &existed);
    ASSERT_NE(mine, nullptr);
    EXPECT_FALSE(existed);
    PeerProcess peer("event-holder");
    peer.WriteLine("Qxv_A9_RESTART_START");
    // The answer "opened" shows that the peer shares this event and did not make its own. It also
    // has to come before the set, or the peer might not hold the event yet.
    ASSERT_EQ(peer.ReadLine(), "opened");

    // The peer sets it while this thread waits without a limit.
    std::thread setter([&] {
        // The peer's reply is read here as well, so that the next line read from it is the answer
        // to "wait".
        peer.WriteLine("set");
        peer.ReadLine();
    });
    EXPECT_EQ(WaitForAny({mine.get()}, kInfinite), 0);
    // Joined before the peer is used again, so that two threads never talk to it at once.
    setter.join();
    EXPECT_FALSE(mine->IsSet()) << "the wait took it";

    // One set wakes one waiter: the peer takes this one, so none is left here.
    peer.WriteLine("wait");
    // The set may come before or after the peer begins to wait. An automatic event stays set until
    // a wait takes it, so both orders end in "taken".
    mine->Set();
    EXPECT_EQ(peer.ReadLine(), "taken");
    EXPECT_EQ(WaitForAny({mine.get()}, 0), kWaitTimeout);
}

TEST(NamedEventTest, AnEventLivesOnlyWhileHeld)
{
    {
        // Both handles go at the end of this block, which leaves the name without a holder.
        auto first = NamedEvent::Create(u"All_Awake", true, true);
        ASSERT_NE(first, nullptr);
        auto opened = NamedEvent::Open(u"All_Awake");
        ASSERT_NE(opened, nullptr);
        EXPECT_TRUE(opened->IsSet());
        EXPECT_TRUE(opened->IsManualReset()) << "the existing event's kind, not the opener's";
    }
    EXPECT_EQ(NamedEvent::Open(u"All_Awake"), nullptr) << "nobody holds it any more";
    bool existed = true;
    // Made with the opposite kind and state of the first event, so anything left over from that
    // one would show in the checks below.
    auto again = NamedEvent::Create(u"All_Awake", false, false, &existed);
    EXPECT_FALSE(existed);
    EXPECT_FALSE(again->IsSet()) << "a set with no holder is lost";
    EXPECT_FALSE(again->IsManualReset());
    EXPECT_EQ(NamedEvent::Open(u""), nullptr) << "unnamed events cannot be opened";

    // A killed holder does not keep it either.
    PeerProcess peer("event-holder");
    peer.WriteLine("Held_By_Peer");
    ASSERT_EQ(peer.ReadLine(), "created");
    peer.WriteLine("set");
    ASSERT_EQ(peer.ReadLine(), "set");
    // The opened handle is a temporary that ends with this statement. Were it kept, this process
    // would hold the event and the kill below would prove nothing.
    ASSERT_NE(NamedEvent::Open(u"Held_By_Peer"), nullptr);
    peer.Kill();
    EXPECT_EQ(NamedEvent::Open(u"Held_By_Peer"), nullptr);
}

TEST(NamedEventTest, TheDeviceCommandSetsAnEventThatIsHeld)
{
    // The tool is given this test's device root, so it looks for the event where this process
    // makes it.
    const std::string root = platform::fs::DeviceRoot();
    EXPECT_EQ(RunDeviceTool(root, {"event", "Qxv_LTK_D3D_Start_Notification"}), 1) << "nobody holds it: said so";
    auto held = NamedEvent::Create(u"Qxv_LTK_D3D_Start_Notification", false, false);
    ASSERT_NE(held, nullptr);
    EXPECT_FALSE(held->IsSet()) << "the earlier set reached nobody";
    EXPECT_EQ(RunDeviceTool(root, {"event", "Qxv_LTK_D3D_Start_Notification"}), 0);
    // The second run found a holder, so its signal is there to be taken.
    EXPECT_EQ(WaitForAny({held.get()}, 0), 0);
    EXPECT_EQ(RunDeviceTool(root, {"event"}), 1) << "a name is needed";
}

TEST(NamedEventTest, NamesStayInsideTheRuntimeFolder)
{
    auto event = NamedEvent::Create(u"SYSTEM/../ShellAPIReady", true, false);
    ASSERT_NE(event, nullptr);
    struct stat info {};
    // Each slash and dot becomes a percent sign and four hex digits, "/" giving %002F and "."
    // giving %002E. The whole name is then one file name, and ".." cannot climb out of the folder.
    const std::string state = platform::fs::RuntimeFolder() + "/events/SYSTEM%002F%002E%002E%002FShellAPIReady.state";
    ASSERT_EQ(stat(state.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(NamedEventTest, AStateFileThatIsALinkOrNoFileIsNeverWrittenThrough)
{
    // The folder made as the events make it.
    const std::string probe = platform::fs::RuntimePath("events/probe");
    // Cutting the five letters of "probe" leaves the folder with its slash at the end, so file
    // names can be appended directly.
    const std::string events = probe.substr(0, probe.size() - std::string("probe").size());
    const std::string outside = platform::fs::DeviceRoot() + "/outside-events";
    std::filesystem::create_directories(outside);
    auto contents = [](const std::string &path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Each case puts one thing where the event's own file would go. A link that was followed would
    // change kept.txt or create made.txt; a plain one-way open of the FIFO would wait for the
    // other end.
    struct Case {
        const char *what;
        const char *suffix; // of the file put in place
        std::function<void(const std::string &at)> put;
    } cases[] = {
        {"a state linked to a file outside", ".state",
         [&](const std::string &at) { std::filesystem::create_symlink(outside + "/kept.txt", at); }},
        {"a dangling state link", ".state",
         [&](const std::string &at) { std::filesystem::create_symlink(outside + "/made.txt", at); }},
        {"a holders file linked outside", ".holders",
         [&](const std::string &at) { std::filesystem::create_symlink(outside + "/kept.txt", at); }},
        {"a state that is a FIFO", ".state", [](const std::string &at) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); }},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Written afresh for each case, so one case's damage cannot be taken for another's.
        std::ofstream(outside + "/kept.txt", std::ios::binary) << "kept";
        // A new name each time, Planted_0 to Planted_3, so no case meets what an earlier one put
        // in place.
        const std::string name = "Planted_" + std::to_string(n++);
        c.put(events + name + c.suffix);
        auto event = NamedEvent::Create(std::u16string(name.begin(), name.end()), true, true);
        EXPECT_EQ(event, nullptr);
        EXPECT_EQ(contents(outside + "/kept.txt"), "kept");
        EXPECT_FALSE(std::filesystem::exists(outside + "/made.txt"));
    }
    std::filesystem::remove_all(outside);
}

// Three unnamed events are three separate events, though their names are equal. Only b and c start
// set: the first wait gives 1 and takes b's automatic signal, the second gives 2 because c is
// manual and stays set, and the third has a and b left, both unset. A null entry or an empty list
// is a failure, not a timeout.
TEST(NamedEventTest, WaitingForSeveralTakesTheFirstSignalled)
{
    auto a = NamedEvent::Create(u"", false, false);
    auto b = NamedEvent::Create(u"", false, true);
    auto c = NamedEvent::Create(u"", true, true);
    EXPECT_EQ(WaitForAny({a.get(), b.get(), c.get()}, 0), 1) << "the lowest signalled index";
    EXPECT_EQ(WaitForAny({a.get(), b.get(), c.get()}, 0), 2);
    EXPECT_EQ(WaitForAny({a.get(), b.get()}, 0), kWaitTimeout);
    EXPECT_EQ(WaitForAny({a.get(), nullptr}, 0), kWaitFailed);
    EXPECT_EQ(WaitForAny(std::vector<platform::process::Waitable *>{}, 0), kWaitFailed);
}

TEST(NamedEventTest, UnderTheFakeClockALimitedWaitEndsWithTheFakeTime)
{
    // The fake clock holds for the whole process, so it is switched off again at the end.
    platform::clock::SetFake(true);
    auto never = NamedEvent::Create(u"", false, false);
    auto late = NamedEvent::Create(u"", false, false);

    // Fake minutes pass in next to no real time: the wait ends on them alone.
    // The clock keeps moving until the wait is over, so it does not matter
    // whether the waiter reads the start time before or after the first step.
    std::atomic<bool> waited{false};
    std::thread clock([&] {
        while (!waited.load()) {
            // One step is 60000 ms in nanoseconds, a fake minute, so ten steps cover the wait of
            // 600000 ms.
            platform::clock::AdvanceFake(60000LL * 1000000);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    // Read before the wait begins, so the difference covers at least the whole wait.
    const int64_t before = platform::clock::PerformanceCounter();
    // EXPECT and not ASSERT: an early return here would destroy a thread that is not joined, which
    // ends the whole program.
    EXPECT_EQ(WaitForAny({never.get()}, 600000), kWaitTimeout);
    EXPECT_GE(platform::clock::PerformanceCounter() - before, 600000LL * 1000000);
    waited = true;
    clock.join();

    // Short of its end, the wait goes on until something comes.
    std::thread almost([&] {
        // One fake millisecond short of the limit of 600000, and the clock then stands still. Time
        // alone cannot end the wait, whichever thread goes first, so only the set can.
        platform::clock::AdvanceFake(599999LL * 1000000);
        late->Set();
    });
    EXPECT_EQ(WaitForAny({never.get(), late.get()}, 600000), 1);
    almost.join();
    platform::clock::SetFake(false);
}

} // namespace
