#pragma once
// The shell's item on a home screen of its own (the host library, no window on
// screen), with the plug-in's code linked into the test: the device is prepared with
// the real activator, companion library and demo player, and this test program stands
// in for the shell (FakeShell.h).
#include "platform/clock/Clock.h"
#include "platform/clock/LocalTime.h"
#include "platform/process/NamedEvent.h"
#include "platform/process/ProcessHandle.h"
#include "platform/process/Program.h"
#include "platform/registry/RegistryApi.h"
#include "platform/today/TodayHost.h"
#include "platform/window/Window.h"
#include "tests/support/DebugCapture.h"
#include "tests/support/FakeShell.h"
#include "tests/support/HomeScreenDevice.h"
#include "today/ItemSettings.h"
#include "today/ShellCloser.h"
#include "today/TodayItem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace todaytest {

namespace process = platform::process;
namespace registry = platform::registry;
namespace today = platform::today;
namespace window = platform::window;

inline constexpr char16_t kItem[] = u"Glidex 3D";
inline constexpr char16_t kSettings[] = u"Software\\Qxv\\Trelin";
inline constexpr uint64_t kSecond = 10000000;

inline int LinkedMain(void *module, uint32_t reason, void *)
{
    auto &item = Trelin::Today::TodayItem::Instance();
    if (reason == today::DLL_PROCESS_ATTACH)
        return item.Attach(module) ? 1 : 0;
    item.Detach();
    return 1;
}

inline window::HWND LinkedInitialize(today::TodayListItem *item, window::HWND parent)
{
    return Trelin::Today::TodayItem::Instance().Initialize(item, parent);
}

class TodayItemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::PrepareHomeScreenDevice({
            {u"\\Windows\\trelin.exe", testsupport::ThisProgram()},
            {u"\\Windows\\TrelinActivateToday.exe", TRELIN_ACTIVATOR_PROGRAM},
            {u"\\Windows\\libTrelinDesktop.so", TRELIN_DESKTOP_LIBRARY},
            {u"\\Windows\\vidora.exe", TRELIN_DEMO_PROGRAM},
        }));
        registry::SetDWORD(registry::HKEY_LOCAL_MACHINE, u"Software\\Qxv\\Vidora", u"ColdBootDemoPlayed", 1);
        process::ClearStartLog();
    }
    void TearDown() override
    {
        m_host.reset();
        Trelin::Today::ShellCloser::SetProcessOpener(nullptr);
        platform::clock::SetFake(false);
        platform::clock::SetFakeLocalTime(std::nullopt);
        // Fake shells the item started are this program's children: none outlives the test.
        for (const process::StartRecord &start : process::StartLog()) {
            if (auto running = process::ProcessHandle::Open(start.pid))
                running->Terminate(0);
        }
    }

    today::TodayHost &Start(today::HostOptions options = {})
    {
        options.linkedLibraryMain = &LinkedMain;
        options.linkedInitialize = &LinkedInitialize;
        m_host = std::make_unique<today::TodayHost>(options);
        EXPECT_TRUE(m_host->Start());
        return *m_host;
    }
    today::TodayHost &Host() { return *m_host; }
    void StopHost() { m_host.reset(); }

    window::HWND Item() { return m_host ? m_host->ItemWindow(kItem) : nullptr; }
    int State() { return int(window::SendMessage(Item(), window::WM_USER + 1, 0, 0)); }
    bool RunUntil(const std::function<bool()> &done, std::chrono::seconds timeout = std::chrono::seconds(20))
    {
        return m_host->RunUntil(done, timeout);
    }
    bool WaitForState(int state) { return RunUntil([&] { return State() == state; }); }

    // Starts of the shell, in order (failed ones included, with pid 0).
    static std::vector<process::StartRecord> ShellStarts()
    {
        std::vector<process::StartRecord> starts;
        for (const process::StartRecord &start : process::StartLog())
            if (start.program == u"\\windows\\trelin.exe")
                starts.push_back(start);
        return starts;
    }
    // The newest fake shell that runs, ended as a kill would end it.
    static bool KillShell()
    {
        const auto starts = ShellStarts();
        if (starts.empty())
            return false;
        auto shell = process::ProcessHandle::Open(starts.back().pid);
        return shell && shell->Terminate(0) && shell->Wait(process::kInfinite);
    }

    static void SetSetting(const char16_t *name, uint32_t value)
    {
        registry::SetDWORD(registry::HKEY_CURRENT_USER, kSettings, name, value);
    }
    static uint32_t Setting(const char16_t *name, uint32_t fallback = 0xDEAD)
    {
        uint32_t value = fallback;
        registry::GetDWORD(registry::HKEY_CURRENT_USER, kSettings, name, value);
        return value;
    }
    // Pins the local time to a moment after a fixed start; that moment as a file time.
    static uint64_t PinLocalTime(uint64_t secondsAfterStart)
    {
        platform::clock::SystemTime start;
        start.year = 2025;
        start.month = 6;
        start.day = 2;
        start.hour = 12;
        uint64_t base = 0;
        platform::clock::SystemTimeToFileTime(start, base);
        platform::clock::SystemTime now;
        platform::clock::FileTimeToSystemTime(base + secondsAfterStart * kSecond, now);
        platform::clock::SetFakeLocalTime(now);
        return base + secondsAfterStart * kSecond;
    }
    static uint64_t LastLaunch() { return Trelin::Today::ItemSettings::ReadLastLaunch(); }
    static bool SetEvent(const char16_t *name)
    {
        auto event = process::NamedEvent::Open(name);
        return event && event->Set();
    }

private:
    std::unique_ptr<today::TodayHost> m_host;
};

} // namespace todaytest
