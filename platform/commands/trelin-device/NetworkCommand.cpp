#include "platform/commands/trelin-device/CommandArguments.h"
#include "platform/commands/trelin-device/DeviceCommand.h"
#include "platform/phone/DeviceStatus.h"
#include "platform/text/Utf.h"

namespace {

int Signal(const std::vector<std::string> &args)
{
    trelin_device::ExpectCount(args, 1, 2, "signal STRENGTH [OPERATOR]");
    const std::uint32_t strength = trelin_device::ParseNumber(args[0], 100, "the signal strength");
    bool ok = platform::phone::SetSignalStrength(strength);
    if (args.size() > 1)
        ok = platform::phone::SetOperatorName(platform::text::FromUtf8(args[1])) && ok;
    return trelin_device::Done(ok);
}

int Operator(const std::vector<std::string> &args)
{
    trelin_device::ExpectCount(args, 1, 1, "operator NAME");
    return trelin_device::Done(platform::phone::SetOperatorName(platform::text::FromUtf8(args[0])));
}

int Network(const std::vector<std::string> &args)
{
    trelin_device::ExpectCount(args, 1, 1, "network none|csd|gprs|edge|umts|hsdpa");
    const std::string &name = args[0];
    std::uint32_t bits;
    if (name == "none")
        bits = 0;
    else if (name == "csd")
        bits = 0x80000000u;
    else if (name == "gprs")
        bits = 0x01;
    else if (name == "edge")
        bits = 0x09;
    else if (name == "umts")
        bits = 0x19;
    else if (name == "hsdpa")
        bits = 0x59;
    else
        throw std::invalid_argument("unknown network \"" + name + "\"");
    return trelin_device::Done(platform::phone::SetNetworkAvailable(bits));
}

} // namespace

TRELIN_DEVICE_COMMAND("signal", "STRENGTH [OPERATOR]  signal strength 0-100 and the operator's name", Signal);
TRELIN_DEVICE_COMMAND("operator", "NAME  the mobile operator's name", Operator);
TRELIN_DEVICE_COMMAND("network", "none|csd|gprs|edge|umts|hsdpa  the fastest network in reach", Network);
