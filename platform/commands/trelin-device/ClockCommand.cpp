// trelin-device clock: the emulated phone's clock, set apart from the host's as a user
// sets a phone's clock (every process of the device sees it), and the scheduler's
// runs. Times are local: "YYYY-MM-DD HH:MM:SS".
#include "platform/clock/DeviceClock.h"
#include "platform/clock/LocalTime.h"
#include "platform/commands/trelin-device/CommandArguments.h"
#include "platform/commands/trelin-device/DeviceCommand.h"
#include "platform/phone/DeviceStatus.h"
#include "platform/process/Scheduler.h"
#include "platform/text/Utf.h"

#include <cstdio>
#include <stdexcept>

namespace {

namespace clock = platform::clock;
using platform::process::Scheduler;

// File times count units of 100 nanoseconds, so ten million of them make one second.
constexpr int64_t kTicksPerSecond = 10000000;

// Gives whole seconds on the file time scale, cutting off any fraction. Where the scale starts
// does not matter to Clock, which subtracts one result from another. A date the conversion refuses
// ends the command before an offset is stored.
int64_t Seconds(const clock::SystemTime &time)
{
    uint64_t fileTime = 0;
    if (!clock::SystemTimeToFileTime(time, fileTime))
        throw std::invalid_argument("not a time the calendar has");
    return int64_t(fileTime / kTicksPerSecond);
}

// Turns a refused offset into an exception, so Clock prints the new time only after the offset was
// stored.
void Store(int64_t offset)
{
    if (!platform::phone::SetClockOffset(offset))
        throw std::runtime_error("the clock could not be set (more than a thousand years away, or the runtime "
                                 "folder cannot take it)");
}

int Clock(const std::vector<std::string> &args)
{
    trelin_device::ExpectCount(args, 0, 2, "clock [set \"YYYY-MM-DD HH:MM:SS\" | advance SECONDS | host]");
    if (args.empty()) {
        std::printf("%s (%lld s from the host's clock)\n", Scheduler::FormatTime(clock::GetLocalTime()).c_str(),
                    static_cast<long long>(clock::DeviceClockOffset()));
        return 0;
    }
    if (args[0] == "host" && args.size() == 1) {
        Store(0);
    } else if (args[0] == "set" && args.size() == 2) {
        clock::SystemTime wanted;
        if (!Scheduler::ParseTime(args[1], wanted))
            throw std::invalid_argument("expected a local time \"YYYY-MM-DD HH:MM:SS\", not \"" + args[1] + "\"");
        // The offset in force is already part of GetLocalTime, so only the remaining difference is
        // added to it. With an offset of 3600 and a phone clock of 13:00:00, asking for 15:00:00
        // the same day stores 3600 + 7200 = 10800.
        Store(clock::DeviceClockOffset() + Seconds(wanted) - Seconds(clock::GetLocalTime()));
    } else if (args[0] == "advance" && args.size() == 2) {
        int64_t seconds = 0;
        if (!clock::ParseClockOffset(args[1].data(), args[1].size(), seconds))
            throw std::invalid_argument("expected a number of seconds, not \"" + args[1] + "\"");
        // Counts from the present offset and not from the host's clock, so advancing by 60 twice
        // adds 120.
        Store(clock::DeviceClockOffset() + seconds);
    } else {
        // Also reached by a known word with the wrong number of arguments, such as "set" alone,
        // which the count check above lets through.
        throw std::invalid_argument("usage: clock [set \"YYYY-MM-DD HH:MM:SS\" | advance SECONDS | host]");
    }
    std::printf("%s\n", Scheduler::FormatTime(clock::GetLocalTime()).c_str());
    return 0;
}

int Schedule(const std::vector<std::string> &args)
{
    trelin_device::ExpectCount(args, 0, 0, "schedule");
    std::vector<Scheduler::Run> runs;
    std::string error;
    if (!Scheduler::ReadRuns(runs, error))
        throw std::runtime_error("schedule: " + error);
    for (const Scheduler::Run &run : runs)
        std::printf("%s\t%s\n", Scheduler::FormatTime(run.at).c_str(), platform::text::ToUtf8(run.program).c_str());
    return 0;
}

} // namespace

TRELIN_DEVICE_COMMAND("clock", "[set \"YYYY-MM-DD HH:MM:SS\" | advance SECONDS | host]  the phone's clock", Clock);
TRELIN_DEVICE_COMMAND("schedule", " list the programs the scheduler will start, and when", Schedule);
