// The shell's item on the home screen: it waits for the device, starts or adopts the
// shell, watches it and starts it again under the relaunch throttle, closes it when
// other components ask, and hands the home screen its height, selection and paint.
#include "tests/today/TodayItemFixture.h"

#include "platform/fs/CePath.h"
#include "platform/today/ItemPainting.h"
#include "platform/today/Screen.h"
#include "today/HomeScreenKeys.h"
#include "today/ItemShared.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>

using namespace todaytest;
using std::chrono::seconds;
using Trelin::Today::kStateCreated;
using Trelin::Today::kStateEnded;
using Trelin::Today::kStateLaunching;
using Trelin::Today::kStateRunning;
using Trelin::Today::kStateTapToLaunch;

namespace {

// This initialiser runs before main. The fixture links this same program into the device as
// trelin.exe, so when the item starts the shell, the new process can take the fake shell's part
// before it gets to any test.
const bool g_fakeShell = testsupport::FakeShellRole();

// The phone program, in front until it is closed.
window::LRESULT PhoneProc(window::HWND handle, window::UINT message, window::WPARAM wParam, window::LPARAM lParam)
{
    // Closing has to end the process as well as the window: the quit message makes GetMessage
    // return 0, the loop in the phone role stops and the role returns 0.
    if (message == window::WM_CLOSE) {
        window::DestroyWindow(handle);
        window::PostQuitMessage(0);
        return 0;
    }
    return window::DefWindowProc(handle, message, wParam, lParam);
}

// The role a second copy of this program plays when TRELIN_TEST_PEER is "phone". It takes the
// foreground and keeps it by pumping messages until PhoneProc posts the quit.
const bool g_phone = testsupport::PeerRole("phone", [] {
    window::RegisterClass(u"PhoneApp", PhoneProc);
    const window::HWND phone = window::CreateWindow(u"PhoneApp");
    window::SetForegroundWindow(phone);
    window::Message message;
    while (window::GetMessage(message) > 0)
        window::DispatchMessage(message);
    return 0;
});

bool Traced(const testsupport::DebugCapture &output, const char16_t *text) { return output.Contains(text); }

// The host starts without the ready signal, so the created, still hidden item can be seen before
// anything is launched. The signal then lets the launcher go on to the running state.
TEST_F(TodayItemTest, LaunchesTheShellOnceTheDeviceIsUp)
{
    testsupport::DebugCapture output;
    // The pinned clock stands still, so the time saved at the launch can be compared for equality
    // further down.
    const uint64_t now = PinLocalTime(0);
    today::HostOptions options;
    options.signalReady = false;
    Start(options);
    ASSERT_NE(Item(), nullptr);
    EXPECT_EQ(State(), kStateCreated);
    EXPECT_FALSE(window::IsWindowVisible(Item()));

    Host().SignalReady();
    ASSERT_TRUE(WaitForState(kStateRunning));
    EXPECT_TRUE(window::IsWindowVisible(Item()));
    EXPECT_NE(window::FindWindow(u"Trelin"), nullptr);

    const auto starts = process::StartLog();
    // SetUp cleared the log, so its first record belongs to this test. The assertion also guards
    // the indexing below.
    ASSERT_GE(starts.size(), 2u);
    EXPECT_EQ(starts[0].program, u"\\windows\\TrelinActivateToday.exe") << "first, to schedule the nightly restart";
    EXPECT_EQ(starts[0].arguments, std::vector<std::string>{"-t"});
    ASSERT_EQ(ShellStarts().size(), 1u);
    EXPECT_TRUE(ShellStarts()[0].arguments.empty());
    EXPECT_EQ(LastLaunch(), now);
    EXPECT_TRUE(Traced(output, u"[TrelinToday]: ### Launching trelin ###\n"));
    const auto escapes = today::Screen::Escapes();
    EXPECT_NE(std::find(escapes.begin(), escapes.end(), 100025u), escapes.end());
    EXPECT_GE(Host().Readiness()->SettingChanges(), 1) << "the update service was told";
}

// Each case sets the settings first and then starts a fresh host. The logo height is an integer
// division: 825 / 2 gives 412, the half dropped. Without the logo it is 4 * 26 = 104.
TEST_F(TodayItemTest, ItemHeightsFollowTheLogoAndTheScreensFont)
{
    struct Case {
        bool logo;
        bool screen;
        int height;
        int line;
    } cases[] = {
        {true, true, 412, 26},  // (640 + 185) / 2
        {false, true, 104, 26}, // a 20-pixel font: lines of 26, four of them
        {false, false, 104, 26}, // no screen context: the shell's menu height
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.logo) + std::to_string(c.screen));
        SetSetting(u"ShowLogo", c.logo);
        // With launching by itself switched off, no shell is started and the item comes to rest on
        // its tap text, which the case without a logo then looks for.
        SetSetting(u"AutoLaunchToday", 0);
        today::HostOptions options;
        options.screen.available = c.screen;
        Start(options);
        ASSERT_NE(Item(), nullptr);
        EXPECT_EQ(Host().ListItem(kItem)->height, c.height);
        EXPECT_EQ(Trelin::Today::TodayItem::Instance().LineHeight(), c.line);
        if (!c.logo && c.screen) {
            // The tap text starts one line down. The launcher thread sets the state before it marks the
            // window, so a picture of the earlier state can still be there: wait for the text itself.
            const uint16_t white = platform::gdi::Dib::To565(platform::gdi::RGB(255, 255, 255));
            // -1 means that no white pixel has been found yet. The value outlives the lambda so
            // that the range checks after the wait can use it.
            int first = -1;
            const bool painted = RunUntil([&] {
                // A window still marked for painting holds an older picture, so both the state and
                // the paint must be settled before the pixels count.
                if (State() != kStateTapToLaunch || today::ItemPainting::IsInvalid(Item()))
                    return false;
                const auto surface = today::ItemPainting::Snapshot(Item());
                if (!surface)
                    return false;
                // The lambda runs many times, so each try starts afresh. Rows are scanned from the
                // top: the break leaves the row, and the outer condition then ends the scan at the
                // topmost white pixel.
                first = -1;
                for (int y = 0; y < surface->Height() && first < 0; ++y)
                    for (int x = 0; x < surface->Width(); ++x)
                        if (surface->At(x, y) == white) {
                            first = y;
                            break;
                        }
                return first >= 0;
            });
            ASSERT_TRUE(painted) << "the tap text was never drawn";
            // The first line of 26 rows stays free of white, and the ink must begin within the 20
            // pixels of the font below it: rows 26 to 45 pass, 25 and 46 fail.
            EXPECT_GE(first, 26);
            EXPECT_LT(first, 26 + 20);
        }
        // Start builds the new host before its assignment destroys the old one. Stopping here
        // makes sure that two hosts never share the one item instance.
        StopHost();
    }
}

// Initialize is asked twice with a disabled list item: while the item's window exists it returns
// that window, and after the host is gone it returns null, as it does for no list item at all.
TEST_F(TodayItemTest, NoItemWithoutAnEnabledListItem)
{
    today::HostOptions options;
    options.signalReady = false;
    Start(options);
    auto &item = Trelin::Today::TodayItem::Instance();
    const window::HWND existing = Item();
    today::TodayListItem disabled;
    disabled.enabled = 0;
    EXPECT_EQ(item.Initialize(&disabled, Host().Window()), existing) << "the window exists: it is the answer";
    StopHost();
    Start(options);
    StopHost();
    // No host is running to call LinkedMain, so the test attaches the item itself and must detach
    // it again at the end.
    ASSERT_TRUE(item.Attach(nullptr));
    EXPECT_EQ(item.Initialize(&disabled, nullptr), nullptr);
    EXPECT_EQ(item.Initialize(nullptr, nullptr), nullptr);
    item.Detach();
}

// Four kills, ten seconds apart on the pinned clock. The first three raise the counter from 0 to 3
// and the starts from 1 to 4; the fourth changes neither, and only the tap brings the fifth start.
TEST_F(TodayItemTest, QuickRelaunchesRunOutAndATapLaunchesAgain)
{
    PinLocalTime(0);
    Start();
    ASSERT_TRUE(WaitForState(kStateRunning));
    // Killed at 10, 20 and 30 seconds: started again each time.
    for (uint64_t at : {10u, 20u, 30u}) {
        // The clock moves before the kill, because the item may read the time as soon as it
        // notices that the shell has ended.
        PinLocalTime(at);
        const size_t before = ShellStarts().size();
        ASSERT_TRUE(KillShell());
        // The state alone would not do: it still reads running just after the kill. The extra
        // start record shows that the state belongs to the new shell.
        ASSERT_TRUE(RunUntil([&] { return ShellStarts().size() == before + 1 && State() == kStateRunning; }))
            << "at " << at << " s";
    }
    EXPECT_EQ(Setting(u"LaunchCounter"), 3u);
    // At 40 seconds the throttle refuses: the item asks to be tapped.
    PinLocalTime(40);
    ASSERT_TRUE(KillShell());
    ASSERT_TRUE(WaitForState(kStateTapToLaunch));
    EXPECT_EQ(ShellStarts().size(), 4u);
    EXPECT_EQ(Setting(u"LaunchCounter"), 3u);

    const auto row = Host().Rows()[0];
    ASSERT_TRUE(Host().Tap(row.rect.left + 50, row.rect.top + 50));
    ASSERT_TRUE(RunUntil([&] { return ShellStarts().size() == 5u && State() == kStateRunning; }));
}

TEST_F(TodayItemTest, WithoutLaunchingByItselfTheThrottleStillCountsAndATapLaunches)
{
    const uint64_t now = PinLocalTime(100);
    // The last launch lies at 90 seconds and the clock at 100, the same ten-second gap as in the
    // quick relaunches, so the counter goes from 1 to 2 although nothing is started.
    Trelin::Today::ItemSettings::SaveLastLaunch(now - 10 * kSecond);
    SetSetting(u"LaunchCounter", 1);
    SetSetting(u"AutoLaunchToday", 0);
    Start();
    ASSERT_TRUE(WaitForState(kStateTapToLaunch));
    EXPECT_TRUE(ShellStarts().empty());
    EXPECT_EQ(Setting(u"LaunchCounter"), 2u);

    const auto row = Host().Rows()[0];
    ASSERT_TRUE(Host().Tap(row.rect.left + 50, row.rect.top + 50));
    ASSERT_TRUE(WaitForState(kStateRunning));
    EXPECT_EQ(ShellStarts().size(), 1u);
}

TEST_F(TodayItemTest, ARunningShellIsAdoptedAsItIs)
{
    testsupport::PeerProcess shell("fake-shell");
    // The shell must be up before the host starts, or the item could find none and launch its own.
    ASSERT_EQ(shell.ReadLine(), "ready");
    // A marker no real launch would save: if it is still there afterwards, adopting the shell did
    // not write a launch time.
    Trelin::Today::ItemSettings::SaveLastLaunch(12345);
    testsupport::DebugCapture output;
    Start();
    ASSERT_TRUE(WaitForState(kStateRunning));
    EXPECT_TRUE(ShellStarts().empty());
    EXPECT_EQ(LastLaunch(), 12345u);
    EXPECT_FALSE(Traced(output, u"### Launching trelin ###"));
    EXPECT_FALSE(Traced(output, u"shows state 2")) << "never showed the launching text";

    shell.Kill();
    // The first shell was started by the test and not through the start log, so one record here is
    // the item's own relaunch.
    ASSERT_TRUE(RunUntil([&] { return ShellStarts().size() == 1 && State() == kStateRunning; }));
    EXPECT_TRUE(Traced(output, u"[TrelinToday]: #### Trelin terminated unexpectedly ###\n"));
}

// The replaced opener yields no process handle, which leaves the window as the only sign of life.
// The item may ask the opener once, but must not keep asking while the window is there.
TEST_F(TodayItemTest, AShellWhoseProcessCannotBeOpenedIsWatchedByItsWindow)
{
    std::atomic<int> opened{0};
    Trelin::Today::ShellCloser::SetProcessOpener([&](window::HWND) {
        ++opened;
        return std::shared_ptr<process::ProcessHandle>();
    });
    testsupport::PeerProcess shell("fake-shell");
    ASSERT_EQ(shell.ReadLine(), "ready");
    Start();
    ASSERT_TRUE(WaitForState(kStateRunning));
    // While its window lives, the item keeps to it: no relaunch, nothing counted.
    EXPECT_FALSE(RunUntil([&] { return opened > 1 || State() != kStateRunning; }, seconds(2)));
    // The fallback of 0 lets a counter that was never written pass as well as one that holds 0.
    EXPECT_EQ(Setting(u"LaunchCounter", 0), 0u);
    EXPECT_TRUE(ShellStarts().empty());

    shell.Kill();
    ASSERT_TRUE(RunUntil([&] { return ShellStarts().size() == 1; }));
}

// The item uses its own throttle to stay quiet: it saves the counter as 3 and the last launch as
// now, the count at which the quick relaunches above are refused.
TEST_F(TodayItemTest, AThreeDStartClosesTheShellAndLeavesTheItemToATap)
{
    Start();
    ASSERT_TRUE(WaitForState(kStateRunning));
    // Moved only once the shell runs, so a last launch of 500 seconds can come only from the
    // notification and not from the first start.
    const uint64_t now = PinLocalTime(500);
    ASSERT_TRUE(SetEvent(u"Qxv_LTK_D3D_Start_Notification"));
    ASSERT_TRUE(WaitForState(kStateTapToLaunch));
    // Closed without waiting: the shell hears of it in its own time.
    EXPECT_TRUE(RunUntil([] { return testsupport::FakeShellLogCount("close honoured") == 1; }));
    EXPECT_EQ(Setting(u"LaunchCounter"), 3u);
    EXPECT_EQ(LastLaunch(), now);
    EXPECT_EQ(ShellStarts().size(), 1u);
}

// The order under test: the start event, the shell closed, the ready event, the wait for the end
// event, and only then a relaunch.
TEST_F(TodayItemTest, ARestartHandshakeClosesTheShellAndRelaunchesAtItsEnd)
{
    testsupport::DebugCapture output;
    // Another component's side of the handshake.
    auto ready = process::NamedEvent::Create(u"Qxv_A9_RESTART_READY", false, false);
    Start();
    ASSERT_TRUE(WaitForState(kStateRunning));
    ASSERT_TRUE(SetEvent(u"Qxv_A9_RESTART_START"));
    ASSERT_EQ(process::WaitForAny({ready.get()}, 20000), 0);
    // Checked at once, without RunUntil: the close must already be in the fake shell's log when
    // the ready event arrives.
    EXPECT_EQ(testsupport::FakeShellLogCount("close honoured"), 1u) << "closed before it says it is ready";
    ASSERT_TRUE(RunUntil([&] { return Traced(output, u"Waiting for A9 Restart Finish"); }));
    EXPECT_EQ(ShellStarts().size(), 1u);
    ASSERT_TRUE(SetEvent(u"Qxv_A9_RESTART_END"));
    ASSERT_TRUE(RunUntil([&] { return ShellStarts().size() == 2 && State() == kStateRunning; }));
    EXPECT_TRUE(Traced(output, u"[TrelinToday]: A9 Restart Event. Closing trelin\n"));
    EXPECT_TRUE(Traced(output, u"[TrelinToday]: Got restart end event\n"));
}

TEST_F(TodayItemTest, ARestartWhoseEndNeverComesRelaunchesAfterTenSeconds)
{
    testsupport::DebugCapture output;
    auto ready = process::NamedEvent::Create(u"Qxv_A9_RESTART_READY", false, false);
    Start();
    ASSERT_TRUE(WaitForState(kStateRunning));
    // The clock is frozen before the handshake begins, so the item's ten-second wait starts and
    // stays on fake time.
    platform::clock::SetFake(true);
    ASSERT_TRUE(SetEvent(u"Qxv_A9_RESTART_START"));
    ASSERT_EQ(process::WaitForAny({ready.get()}, 20000), 0);
    // The item must be waiting before the clock is moved. An advance made earlier would not count
    // towards its timeout.
    ASSERT_TRUE(RunUntil([&] { return Traced(output, u"Waiting for A9 Restart Finish"); }));
    // Time stands still until the test moves it: nothing can have been started yet.
    EXPECT_EQ(ShellStarts().size(), 1u);
    // 10,001 milliseconds in nanoseconds, one millisecond past the ten-second limit.
    platform::clock::AdvanceFake(10001LL * 1000000);
    ASSERT_TRUE(RunUntil([&] { return ShellStarts().size() == 2; }));
    EXPECT_TRUE(Traced(output, u"[TrelinToday]: Timeout or unload waiting for A9 Restart end.\n"));
}

TEST_F(TodayItemTest, AnUnloadDuringTheHandshakeDoesNotRelaunch)
{
    testsupport::DebugCapture output;
    auto ready = process::NamedEvent::Create(u"Qxv_A9_RESTART_READY", false, false);
    Start();
    ASSERT_TRUE(WaitForState(kStateRunning));
    ASSERT_TRUE(SetEvent(u"Qxv_A9_RESTART_START"));
    ASSERT_EQ(process::WaitForAny({ready.get()}, 20000), 0);
    ASSERT_TRUE(RunUntil([&] { return Traced(output, u"Waiting for A9 Restart Finish"); }));
    StopHost(); // ends the item: its launcher thread is stopped and waited for
    EXPECT_TRUE(Traced(output, u"[TrelinToday]: Timeout or unload waiting for A9 Restart end.\n"));
    // The trace is the same for a timeout and an unload, so it is the unchanged number of starts
    // that tells the two apart.
    EXPECT_EQ(ShellStarts().size(), 1u);
}

TEST_F(TodayItemTest, TheEndOfTheItemResetsTheLastLaunchAndASwitchedOffItemClosesTheShell)
{
    Start();
    ASSERT_TRUE(WaitForState(kStateRunning));
    EXPECT_NE(LastLaunch(), 0u);
    StopHost();
    EXPECT_EQ(LastLaunch(), 0u);
    EXPECT_EQ(testsupport::FakeShellLogCount("close honoured"), 0u) << "an item that ends leaves the shell running";

    // Switched off in the home screen's settings: the unload closes the shell, without waiting.
    Start();
    ASSERT_TRUE(WaitForState(kStateRunning));
    EXPECT_TRUE(ShellStarts().empty() || ShellStarts().size() == 1) << "the running shell was adopted";
    registry::SetDWORD(registry::HKEY_LOCAL_MACHINE, Trelin::Today::kItemKey, u"Enabled", 0);
    ASSERT_TRUE(RunUntil([&] { return !Host().IsLoaded(kItem); }));
    // The count covers the whole test. The earlier StopHost added nothing to it, so the single
    // close comes from the unload.
    ASSERT_TRUE(RunUntil([&] { return testsupport::FakeShellLogCount("close honoured") == 1; }));
}

// The same tap that launches from the tap-to-launch state must here change only the selection:
// state and number of starts stay as they were.
TEST_F(TodayItemTest, TapsWhileLaunchingOrRunningOnlyTakeTheSelection)
{
    Start();
    ASSERT_TRUE(WaitForState(kStateRunning));
    const auto row = Host().Rows()[0];
    ASSERT_TRUE(Host().Tap(row.rect.left + 20, row.rect.top + 20));
    std::u16string selected;
    ASSERT_TRUE(RunUntil([&] { return Host().Selected(selected); }));
    EXPECT_EQ(selected, kItem);
    EXPECT_EQ(State(), kStateRunning);
    EXPECT_EQ(ShellStarts().size(), 1u);
}

// SetUp marks the demo as played so that the other tests skip it; this one clears the mark before
// the host starts. The log must then read activator, player, shell, with nothing else between.
TEST_F(TodayItemTest, TheColdBootDemoPlaysOnceBeforeTheFirstLaunch)
{
    registry::SetDWORD(registry::HKEY_LOCAL_MACHINE, u"Software\\Qxv\\Vidora", u"ColdBootDemoPlayed", 0);
    Start();
    ASSERT_TRUE(WaitForState(kStateRunning));
    std::vector<std::u16string> order;
    for (const process::StartRecord &start : process::StartLog())
        order.push_back(start.program);
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[1], u"\\windows\\vidora.exe");
    EXPECT_EQ(process::StartLog()[1].arguments, std::vector<std::string>{"/Demo"});
    EXPECT_EQ(order[2], u"\\windows\\trelin.exe");
    // The player writes from its own process; this one hears of it through the
    // registry's watch.
    uint32_t played = 0;
    EXPECT_TRUE(RunUntil([&] {
        registry::GetDWORD(registry::HKEY_LOCAL_MACHINE, u"Software\\Qxv\\Vidora", u"ColdBootDemoPlayed", played);
        return played == 1u;
    })) << "the player says so";
}

TEST_F(TodayItemTest, WhileThePhoneProgramIsInFrontBeforeTheRadioIsReadyTheItemWaits)
{
    ASSERT_TRUE(today::LinkIntoDevice(u"\\Windows\\cprog.exe", testsupport::ThisProgram()));
    // The child inherits the environment, which is how the copy started as cprog.exe learns its
    // role. The variable is removed right after the start, or the shells the item starts later
    // would inherit it too.
    setenv("TRELIN_TEST_PEER", "phone", 1);
    const process::StartResult phone = process::StartProgram(u"\\Windows\\cprog.exe", u"");
    unsetenv("TRELIN_TEST_PEER");
    ASSERT_TRUE(phone) << phone.message;
    window::HWND front = nullptr;
    // A loop of its own with a deadline, because RunUntil works through the host and none has been
    // started yet.
    const auto end = std::chrono::steady_clock::now() + seconds(20);
    while (!(front = window::FindWindow(u"PhoneApp")) || window::GetForegroundWindow() != front) {
        ASSERT_LT(std::chrono::steady_clock::now(), end) << "the phone program never came to the front";
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    Start();
    EXPECT_FALSE(RunUntil([&] { return State() != kStateCreated; }, seconds(2)));
    EXPECT_TRUE(ShellStarts().empty());
    // The radio is ready: the phone program in front no longer holds the item back.
    registry::SetDWORD(registry::HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Radio Ready State", 0x8);
    // The test taps after changing the registry value, so it does not show whether the change
    // alone would set the item going.
    const auto row = Host().Rows()[0];
    ASSERT_TRUE(Host().Tap(row.rect.left + 20, row.rect.top + 20));
    ASSERT_TRUE(WaitForState(kStateRunning));

    // With the radio not ready again, the item waits until another window is in front.
    registry::SetDWORD(registry::HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Radio Ready State", 0);
    // The phone window must still be in front, or the item would have no reason to wait and the
    // next steps would prove nothing.
    ASSERT_EQ(window::GetForegroundWindow(), front);
    ASSERT_TRUE(KillShell());
    ASSERT_TRUE(RunUntil([&] { return State() == Trelin::Today::kStateEnded; }));
    // The one start on record is the shell just killed, so a second within the two seconds would
    // mean that the item did not wait.
    EXPECT_FALSE(RunUntil([&] { return ShellStarts().size() > 1; }, seconds(2)));
    // Posted to the other process, where PhoneProc destroys the window and ends the program. With
    // the phone no longer in front, the item relaunches without a tap.
    window::PostMessage(front, window::WM_CLOSE, 0, 0);
    ASSERT_TRUE(RunUntil([&] { return ShellStarts().size() == 2 && State() == kStateRunning; }));
}

TEST_F(TodayItemTest, WithoutItsCompanionLibraryTheItemWaitsForATap)
{
    // Removed after SetUp put it there and before the host starts, so the item meets the missing
    // library on its first try.
    std::filesystem::remove(platform::fs::HostPath(u"\\Windows\\libTrelinDesktop.so"));
    Start();
    EXPECT_FALSE(RunUntil([&] { return window::IsWindowVisible(Item()) || !ShellStarts().empty(); }, seconds(2)));
    EXPECT_EQ(State(), kStateCreated);

    // Putting the library back comes before the tap, since the tap makes the item try again. Its
    // window has not been shown yet, but its row in the host already takes taps.
    ASSERT_TRUE(today::LinkIntoDevice(u"\\Windows\\libTrelinDesktop.so", TRELIN_DESKTOP_LIBRARY));
    const auto row = Host().Rows()[0];
    ASSERT_TRUE(Host().Tap(row.rect.left + 20, row.rect.top + 20));
    ASSERT_TRUE(WaitForState(kStateRunning));
}

} // namespace
