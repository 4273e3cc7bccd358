/*
 * Shows or sets two states of the emulated network, the data link and roaming. Both commands
 * answer an empty argument list by printing the state, and otherwise turn one word into a value,
 * hand it to the setter and let Done report the result. A wrong word throws before the setter is
 * called, so the state stays as it was.
 */
#include <cstdio>

#include "platform/commands/trelin-device/CommandArguments.h"
#include "platform/commands/trelin-device/DeviceCommand.h"
#include "platform/net/DataLink.h"

namespace {

namespace net = platform::net;

int Data(const std::vector<std::string> &args)
{
    if (args.empty()) {
        const net::DataLink link = net::GetDataLink();
        // Whatever is neither Off nor Slow is shown as on.
        std::printf("data %s\n", link == net::DataLink::Off ? "off" : link == net::DataLink::Slow ? "slow" : "on");
        return 0;
    }
    trelin_device::ExpectCount(args, 1, 1, "data [off|on|slow]");
    net::DataLink link;
    if (args[0] == "off")
        link = net::DataLink::Off;
    else if (args[0] == "on")
        link = net::DataLink::On;
    else if (args[0] == "slow")
        link = net::DataLink::Slow;
    else
        throw std::invalid_argument("expected off, on or slow, not \"" + args[0] + "\"");
    return trelin_device::Done(net::SetDataLink(link));
}

int Roaming(const std::vector<std::string> &args)
{
    if (args.empty()) {
        std::printf("roaming %s\n", net::IsRoaming() ? "on" : "off");
        return 0;
    }
    trelin_device::ExpectCount(args, 1, 1, "roaming [on|off]");
    return trelin_device::Done(net::SetRoaming(trelin_device::ParseSwitch(args[0], "on", "off")));
}

} // namespace

TRELIN_DEVICE_COMMAND("data", "[off|on|slow]  the data link (slow: a poor cellular link); no argument: show it", Data);
TRELIN_DEVICE_COMMAND("roaming", "[on|off]  whether the phone is roaming; no argument: show it", Roaming);
