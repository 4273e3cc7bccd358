// trelin-device power: the system power state. "suspend" puts the device to sleep
// (scheduled programs wait); "resume" wakes it: the state is "resuming" while the
// programs whose scheduled time has come start and run (up to a minute), then "on".
#include "platform/commands/trelin-device/CommandArguments.h"
#include "platform/commands/trelin-device/DeviceCommand.h"
#include "platform/power/SystemPowerState.h"
#include "platform/process/Program.h"
#include "platform/process/Scheduler.h"
#include "platform/text/Utf.h"

#include <cstdio>
#include <stdexcept>

namespace {

namespace power = platform::power;

constexpr uint32_t kWaitForStartedMs = 60000;

void Set(std::u16string_view state)
{
    if (!power::SetSystemPowerState(state))
        throw std::runtime_error("the power state could not be stored in the runtime folder");
}

int Power(const std::vector<std::string> &args)
{
    trelin_device::ExpectCount(args, 0, 1, "power [suspend|resume|on]");
    if (args.empty()) {
        std::u16string state;
        if (!power::GetSystemPowerState(state))
            throw std::runtime_error("the power state cannot be read");
        std::printf("%s\n", platform::text::ToUtf8(state).c_str());
        return 0;
    }
    if (args[0] == "suspend") {
        Set(power::kPowerStateSuspended);
    } else if (args[0] == "on") {
        Set(power::kPowerStateOn);
    } else if (args[0] == "resume") {
        Set(power::kPowerStateResuming);
        for (const int pid : platform::process::Scheduler::RunDue()) {
            std::printf("started process %d\n", pid);
            if (!platform::process::WaitForProgram(pid, kWaitForStartedMs, nullptr))
                std::fprintf(stderr, "trelin-device power: process %d still runs after a minute\n", pid);
        }
        Set(power::kPowerStateOn);
    } else {
        throw std::invalid_argument("expected suspend, resume or on, not \"" + args[0] + "\"");
    }
    return 0;
}

} // namespace

TRELIN_DEVICE_COMMAND("power", "[suspend|resume|on]  the system power state; resume runs what the scheduler has due",
                      Power);
