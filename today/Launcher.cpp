/*
 * Takes the item's launcher thread through one run: wait for the system, play the demo, ask the
 * throttle, adopt or start the shell, then watch it until something ends the watch. Run does not
 * loop; its last step posts a message to the item window to ask for another run. The long waits
 * include the stop event, and a stop ends the run without that message. State changes go through
 * SetState, so the item is repainted with them.
 */
#include "today/Launcher.h"

#include "platform/clock/Clock.h"
#include "platform/debug/DebugOutput.h"
#include "platform/process/Module.h"
#include "platform/process/Program.h"
#include "platform/registry/RegistryApi.h"
#include "platform/text/CaseMapping.h"
#include "platform/today/ItemPainting.h"
#include "platform/today/Screen.h"
#include "platform/window/Window.h"
#include "today/HomeScreenKeys.h"
#include "today/ItemSettings.h"
#include "today/LaunchThrottle.h"
#include "today/ShellCloser.h"

#include <vector>

namespace Trelin::Today {
namespace {

namespace process = platform::process;
namespace window = platform::window;

void Trace(const char16_t *text)
{
    platform::debug::Write(text);
}

// Judged by the program that owns the window. No foreground window, or an owner that cannot be
// opened, counts as no.
bool PhoneProgramInFront(window::HWND foreground)
{
    if (!foreground)
        return false;
    const auto owner = process::ProcessHandle::Open(window::GetWindowProcessId(foreground));
    return owner && platform::text::EqualNoCase(owner->ProgramPath(), kPhoneProgram);
}

using DesktopInitialize = int (*)();

} // namespace

// Index 0 is the stop event, so false tells the caller to give up and return at once.
bool Launcher::Pause(uint32_t ms)
{
    return process::WaitForAny({m_shared.stop.get()}, ms) != 0;
}

void Launcher::SetState(int state)
{
    m_shared.state = state;
    // Only marks the window: this thread never waits for the home screen's.
    platform::today::ItemPainting::InvalidateRect(m_shared.window.load(), true);
}

// The window is forgotten before the message is posted, because the other thread may handle the
// message straight away and must not find the old shell's window.
void Launcher::Relaunch()
{
    m_shared.ForgetShellWindow();
    window::PostMessage(m_shared.window.load(), window::WM_USER, 0, 0);
}

bool Launcher::WaitForSystemReady()
{
    process::NamedEvent *stop = m_shared.stop.get();
    for (const char16_t *name : {kShellApiReadyEvent, kAllAwakeEvent}) {
        const auto ready = process::NamedEvent::Create(name, true, false);
        // Index 1 is the event waited for. A stop, a failed wait and an event that could not be
        // made all end the run here, with no time limit on the wait itself.
        if (!ready || process::WaitForAny({stop, ready.get()}, process::kInfinite) != 1)
            return false;
    }
    for (;;) {
        namespace registry = platform::registry;
        registry::Key booted = registry::Key::Null;
        // Only the existence of the key matters; no value in it is read.
        if (registry::OpenKey(registry::HKEY_LOCAL_MACHINE, kBootedKey, registry::KEY_READ, booted) ==
            registry::ERROR_SUCCESS) {
            registry::CloseKey(booted);
            break;
        }
        if (!Pause(kPollMs))
            return false;
    }
    window::HWND update;
    while (!(update = window::FindWindow(kUpdateWindowClass))) {
        if (!Pause(kPollMs))
            return false;
    }
    // A sent message, unlike a posted one, returns only after that window has handled it, so the
    // steps below come after its handling.
    window::SendMessage(update, window::WM_SETTINGCHANGE, 0, 0);
    if (!ItemSettings::RadioReady()) {
        const window::HWND front = window::GetForegroundWindow();
        if (PhoneProgramInFront(front)) {
            // Waits for another window to come to the front, not for the radio: the ready bit is
            // not read again.
            while (window::GetForegroundWindow() == front) {
                if (!Pause(kPollMs))
                    return false;
            }
        }
    }
    // A library that is already in the process is taken as initialized, so a later run does not
    // call Initialize twice.
    if (!process::Module::Loaded(kDesktopLibrary)) {
        auto desktop = process::Module::Load(kDesktopLibrary);
        const auto initialize = desktop ? reinterpret_cast<DesktopInitialize>(desktop->Symbol("Initialize")) : nullptr;
        if (!initialize || initialize() == 0)
            return false; // the library goes with its handle
        desktop->KeepLoaded();
    }
    // The exchange lets only the first run show the item; later runs find true and leave its
    // visibility alone.
    if (!m_shared.shown.exchange(true)) {
        const window::HWND item = m_shared.window.load();
        window::ShowWindow(item, window::SW_SHOW);
        // A window that is shown paints.
        platform::today::ItemPainting::InvalidateRect(item, true);
    }
    return true;
}

// Returns false only when the stop event ended the wait. A demo that was played before, cannot be
// started or has already ended does not hold back the shell.
bool Launcher::RunColdBootDemo()
{
    if (ItemSettings::DemoPlayed())
        return true;
    const process::StartResult started = process::StartProgram(kDemoProgram, u"/Demo");
    if (!started)
        return true;
    const auto demo = process::ProcessHandle::Open(started.pid);
    if (!demo)
        return true; // it has ended already
    return process::WaitForAny({m_shared.stop.get(), demo.get()}, process::kInfinite) != 0;
}

bool Launcher::HandleRestartRequest()
{
    Trace(u"[TrelinToday]: A9 Restart Event. Closing trelin\n");
    // The shell is closed before the ready event is set, so whoever waits for that event is not
    // told too early.
    ShellCloser::Close(true);
    if (m_shared.restartReady)
        m_shared.restartReady->Set();
    if (!m_shared.restartEnd)
        return true;
    Trace(u"[TrelinToday]: Waiting for A9 Restart Finish\n");
    // The stop event is index 1 here, not 0 as in the other waits. A timeout counts like the end
    // event, so a restart that never reports its end still brings the shell back.
    const int woke = process::WaitForAny({m_shared.restartEnd.get(), m_shared.stop.get()}, kRestartEndWaitMs);
    Trace(woke == 0 ? u"[TrelinToday]: Got restart end event\n"
                    : u"[TrelinToday]: Timeout or unload waiting for A9 Restart end.\n");
    return woke == 0 || woke == process::kWaitTimeout;
}

Launcher::WatchEnd Launcher::Watch(window::HWND shell, process::ProcessHandle *shellProcess)
{
    // The order fixes the indices tested below. With a process they are stop 0, process 1, 3D
    // start 2, restart 3; without one they are stop 0, 3D start 1, restart 2. A new object must be
    // added with those tests in mind.
    std::vector<process::Waitable *> objects = {m_shared.stop.get()};
    if (shellProcess)
        objects.push_back(shellProcess);
    objects.push_back(m_shared.start3D.get());
    if (m_shared.restartStart)
        objects.push_back(m_shared.restartStart.get());
    const size_t offset = shellProcess ? 1 : 0;
    for (;;) {
        // Without the shell's process, its window stands for it, looked at on the
        // platform's polling interval.
        const int woke = process::WaitForAny(objects, shellProcess ? process::kInfinite : kPollMs);
        // A timeout comes only from the polling wait, as the wait with a process has no limit.
        if (woke == process::kWaitTimeout) {
            if (!window::IsWindow(shell))
                return WatchEnd::Ended;
            continue;
        }
        if (woke < 0)
            return WatchEnd::Failed;
        if (woke == 0)
            return WatchEnd::Stopped;
        if (shellProcess && woke == 1)
            return WatchEnd::Ended;
        if (size_t(woke) == 1 + offset)
            return WatchEnd::Start3D;
        return WatchEnd::Restart;
    }
}

void Launcher::Run()
{
    if (!WaitForSystemReady())
        return;
    m_shared.ForgetShellProcess();
    if (!RunColdBootDemo())
        return;
    // The throttle counts even when launching by itself is off.
    if (!m_manual && (!LaunchThrottle::Check() || !m_shared.autoLaunch)) {
        // This run ends without posting for another, which is what breaks the chain of relaunches.
        // A tapped run skips the throttle and leaves its counter alone.
        SetState(kStateTapToLaunch);
        return;
    }

    std::shared_ptr<process::ProcessHandle> shellProcess;
    window::HWND shell = window::FindWindow(kShellWindowClass);
    if (shell) {
        // A running shell is adopted as it is: no launch, so no new "LastLaunch".
        shellProcess = ShellCloser::OpenProcessOf(shell);
        // Tapped for, it comes to the front: it may have stepped behind the home screen.
        if (m_manual)
            window::ShowWindow(shell, window::SW_SHOWNORMAL);
    } else {
        SetState(kStateLaunching);
        const uint64_t now = ItemSettings::LocalNow();
        // The same value goes to the shared copy and the registry, and both are set before the
        // program starts, so a shell that ends at once is still measured from this launch.
        m_shared.lastLaunch = now;
        ItemSettings::SaveLastLaunch(now);
        if (auto screen = platform::today::Screen::Context())
            screen->Escape(k3DEscape);
        Trace(u"[TrelinToday]: ### Launching trelin ###\n");
        const process::StartResult started = process::StartProgram(kShellProgram, u"");
        if (started) {
            shellProcess = process::ProcessHandle::Open(started.pid);
            // Bounded by kWindowChecks sleeps of kWindowCheckMs. The window is looked for before
            // the process is tested, so it can be found even when the process could not be opened.
            for (int check = 0; check < kWindowChecks; ++check) {
                shell = window::FindWindow(kShellWindowClass);
                if (shell || !shellProcess || shellProcess->HasEnded())
                    break;
                platform::clock::Sleep(kWindowCheckMs);
            }
        }
    }
    m_shared.SetShell(shell, shellProcess);
    // A shell without a window by now shows as failed, yet its process is still watched below if
    // it could be opened.
    SetState(shell ? kStateRunning : kStateFailed);

    if (shellProcess || shell) {
        const WatchEnd end = Watch(shell, shellProcess.get());
        bool relaunch = true;
        switch (end) {
        case WatchEnd::Stopped:
            relaunch = false;
            break;
        case WatchEnd::Start3D: {
            const uint64_t now = ItemSettings::LocalNow();
            m_shared.lastLaunch = now;
            ItemSettings::SaveLastLaunch(now);
            // The run that follows is quick by the "LastLaunch" just saved, so the throttle reads
            // this counter instead of starting from 0; a value of kMaxQuickLaunches or more would
            // have it refused.
            ItemSettings::SaveLaunchCounter(k3DStartCounter);
            ShellCloser::Close(false);
            break;
        }
        case WatchEnd::Restart:
            relaunch = HandleRestartRequest();
            break;
        case WatchEnd::Ended:
        case WatchEnd::Failed:
            break;
        }
        m_shared.ForgetShellProcess();
        if (!relaunch)
            return;
    }
    // Also reached when nothing could be started. The throttle then limits the repeats of
    // automatic runs.
    Relaunch();
}

} // namespace Trelin::Today
