#pragma once
// The platform scheduler: "run this program at this local time". Runs are kept in the
// device root ("scheduler/runs.txt", one "YYYY-MM-DD HH:MM:SS<TAB>program" line each,
// soonest first), so they outlast every process, as the phone keeps them across
// sleep. A program has at most one run: registering it again replaces its time. A run
// whose time has come is taken off the list and its program started with the command
// line "AppRunAtTime", by whoever looks first: the scheduler watch
// (platform/power/SchedulerWatch.h) while the device is awake, or the wake-up itself
// (`trelin-device power resume`). Time is the device's local time (LocalTime.h).
#include "platform/clock/LocalTime.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::process {

class Scheduler {
public:
    struct Run {
        std::u16string program;
        platform::clock::SystemTime at;
    };

    static constexpr size_t kMaxRuns = 64;
    static constexpr size_t kMaxFileBytes = 16 * 1024;
    static constexpr char16_t kCommandLine[] = u"AppRunAtTime";

    // Registers (or, with no time, cancels) the program's run. False for an empty
    // program, a time the calendar does not have, a full list, or when the list
    // cannot be stored. Each registration is written to the debug output.
    static bool RunAppAtTime(std::u16string_view program, const platform::clock::SystemTime *localTime);

    // The kept runs, soonest first (none when the list cannot be read).
    static std::vector<Run> Runs();
    // The same, or false with the reason when the list cannot be read (not a
    // regular file, too large, not well formed); a missing list holds no runs.
    static bool ReadRuns(std::vector<Run> &runs, std::string &error);
    // The soonest run's time as a local file time; false when nothing is kept.
    static bool NextRunTime(std::uint64_t &localFileTime);
    // Takes every run whose time has come off the list and starts it; the ids of the
    // programs that started.
    static std::vector<int> RunDue();

    // The list's text, as read from the file: false with the reason for anything but
    // well-formed lines (at most kMaxRuns, kMaxFileBytes in all). Comment lines ("#")
    // and empty lines are allowed.
    static bool Parse(std::string_view text, std::vector<Run> &runs, std::string &error);
    static std::string Format(const std::vector<Run> &runs);
    // "YYYY-MM-DD HH:MM:SS" (a local time); false for anything else.
    static bool ParseTime(std::string_view text, platform::clock::SystemTime &time);
    static std::string FormatTime(const platform::clock::SystemTime &time);

    // The host folder that holds the list (made when missing).
    static std::string Folder();
};

} // namespace platform::process
