/*
 * Runs once per start and keeps a daily chain going by registering the program's next start with
 * the scheduler. Run counts the schedule options first: if there are any, it registers once for
 * each and leaves the shell alone. With none, it closes the shell if the system power state is
 * resuming, then registers the next midnight. No state is kept in memory between runs.
 */
#include "activator/Activator.h"

#include "platform/clock/Clock.h"
#include "platform/power/PowerPolicy.h"
#include "platform/power/SystemPowerState.h"
#include "platform/process/ProcessHandle.h"
#include "platform/process/Scheduler.h"
#include "platform/registry/RegistryApi.h"
#include "platform/text/CaseMapping.h"
#include "platform/window/Window.h"
#include "foundation/SharedKeys.h"

#include <string>

namespace Trelin::Today {
namespace {

namespace window = platform::window;

constexpr char16_t kSettingsKey[] = u"Software\\Qxv\\Trelin";
constexpr char16_t kShellWindowClass[] = u"Trelin";
constexpr uint64_t kOneSecond = 10000000;
constexpr uint32_t kTerminatedExitCode = 0xFFFFFFFF;

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

} // namespace

// Stops at the first word that does not begin with a dash. "-x -t" gives 1, while "-t now -t" also
// gives 1 because "now" ends the scan.
int Activator::ScheduleOptions(std::u16string_view line)
{
    int count = 0;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && IsBlank(line[at]))
            ++at;
        if (at >= line.size() || line[at] != u'-')
            break;
        ++at;
        // Only a lower-case "t" schedules; other letters are passed over.
        if (at < line.size() && line[at] == u't')
            ++count;
        if (at < line.size())
            ++at;
    }
    return count;
}

platform::clock::SystemTime Activator::NextMidnight(const platform::clock::SystemTime &now)
{
    // 31 December 14:05 becomes 23:59:59.000 that day, and one second more gives 1 January
    // 00:00:00.000.
    platform::clock::SystemTime lastSecond = now;
    lastSecond.hour = 23;
    lastSecond.minute = 59;
    lastSecond.second = 59;
    lastSecond.milliseconds = 0;
    // One second later, by way of a file time, so the date carries over month and
    // year ends.
    uint64_t fileTime = 0;
    platform::clock::SystemTime midnight = lastSecond;
    // File times count 100-nanosecond units, hence 10,000,000 for a second. If this conversion
    // fails, the result stays at 23:59:59 of the same day.
    if (platform::clock::SystemTimeToFileTime(lastSecond, fileTime))
        platform::clock::FileTimeToSystemTime(fileTime + kOneSecond, midnight);
    return midnight;
}

void Activator::ScheduleNextMidnightRun()
{
    const platform::clock::SystemTime midnight = NextMidnight(platform::clock::GetLocalTime());
    platform::process::Scheduler::RunAppAtTime(kProgram, &midnight);
}

void Activator::CloseMainProgramOnResume()
{
    const window::HWND shell = window::FindWindow(kShellWindowClass);
    if (!shell)
        return;
    namespace registry = platform::registry;
    registry::Key key = registry::Key::Null;
    if (registry::CreateKey(registry::HKEY_CURRENT_USER, kSettingsKey, key) == registry::ERROR_SUCCESS) {
        // Zeroed and flushed before the close, so the reset is already stored when the shell ends.
        const uint8_t zero[8] = {};
        registry::SetValue(key, u"LastLaunch", registry::REG_BINARY, zero, sizeof zero);
        registry::FlushKey(key);
        registry::CloseKey(key);
    }
    // Opened while the window still exists, since its process id is found through the window.
    const auto process = platform::process::ProcessHandle::Open(window::GetWindowProcessId(shell));
    window::SendMessage(shell, window::WM_CLOSE, SharedKeys::CloseGuardWParam(), SharedKeys::CloseGuardLParam());
    // Without a handle there is neither a wait nor a forced end, only the pause below.
    if (process && !process->Wait(kCloseWaitMs))
        process->Terminate(kTerminatedExitCode);
    platform::clock::Sleep(kAfterCloseMs);
}

int Activator::Run(std::u16string_view commandLine)
{
    std::u16string powerState;
    if (!platform::power::GetSystemPowerState(powerState))
        powerState.clear();
    // Held across the whole run, including the waits in the close, and given back before
    // returning.
    platform::power::PowerPolicyNotify(platform::power::PPN_UNATTENDEDMODE, 1);
    const int scheduleOptions = ScheduleOptions(commandLine);
    for (int i = 0; i < scheduleOptions; ++i)
        ScheduleNextMidnightRun();
    if (scheduleOptions == 0) {
        if (platform::text::EqualNoCase(powerState, platform::power::kPowerStateResuming))
            CloseMainProgramOnResume();
        ScheduleNextMidnightRun();
    }
    platform::power::PowerPolicyNotify(platform::power::PPN_UNATTENDEDMODE, 0);
    return 0;
}

} // namespace Trelin::Today
