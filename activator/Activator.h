#pragma once
// TrelinActivateToday: restarts the shell once a day. The scheduler starts it at local
// midnight; when the device is just waking at that moment it resets the item's relaunch
// throttle and closes the shell with the guarded close, so that the home-screen item
// sees the shell end and starts it afresh. Every run schedules the next one; "-t" only
// schedules (the item starts it so once, to begin the chain).
#include "platform/clock/LocalTime.h"

#include <cstdint>
#include <string_view>

namespace Trelin::Today {

class Activator {
public:
    static constexpr char16_t kProgram[] = u"\\windows\\TrelinActivateToday.exe";
    static constexpr uint32_t kCloseWaitMs = 5000;
    static constexpr uint32_t kAfterCloseMs = 5000;

    // The whole run; its result is 0 whatever happens.
    static int Run(std::u16string_view commandLine);

    // How many "-t" options the command line holds (each one schedules).
    static int ScheduleOptions(std::u16string_view commandLine);
    // 00:00:00.000 of the day after the given local time's day.
    static platform::clock::SystemTime NextMidnight(const platform::clock::SystemTime &now);
    // Registers this program's next midnight run with the scheduler.
    static void ScheduleNextMidnightRun();
    // Resets "LastLaunch" and closes the shell, when it has a window.
    static void CloseMainProgramOnResume();
};

} // namespace Trelin::Today
