/*
 * Hands the emulated phone a battery level of at most 100 and a charging state, both parsed before
 * anything is set.
 */
#include "platform/commands/trelin-device/CommandArguments.h"
#include "platform/commands/trelin-device/DeviceCommand.h"
#include "platform/phone/DeviceStatus.h"

namespace {

int Battery(const std::vector<std::string> &args)
{
    trelin_device::ExpectCount(args, 1, 2, "battery LEVEL [charging|discharging]");
    const std::uint32_t level = trelin_device::ParseNumber(args[0], 100, "the battery level");
    // Without a second word the && stops before args[1] is read, and the battery counts as
    // discharging.
    const bool charging = args.size() > 1 && trelin_device::ParseSwitch(args[1], "charging", "discharging");
    return trelin_device::Done(platform::phone::SetBattery(level, charging));
}

} // namespace

TRELIN_DEVICE_COMMAND("battery", "LEVEL [charging|discharging]  battery level 0-100 and whether it charges", Battery);
