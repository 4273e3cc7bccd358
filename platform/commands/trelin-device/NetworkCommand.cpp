/*
 * Sets what the phone reports of its mobile network: signal strength, operator name and the
 * networks in reach. Signal and Operator write the same operator name. Network uses one table in
 * both directions, from a name to the bits to store and from stored bits back to a name. Setter
 * results go through Done, which throws on a failure.
 */
#include <cstdio>
#include <stdexcept>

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
    // The setter stands before "&& ok", so the name is written even when the strength was not, and
    // either failure still reaches Done.
    if (args.size() > 1)
        ok = platform::phone::SetOperatorName(platform::text::FromUtf8(args[1])) && ok;
    return trelin_device::Done(ok);
}

int Operator(const std::vector<std::string> &args)
{
    trelin_device::ExpectCount(args, 1, 1, "operator NAME");
    return trelin_device::Done(platform::phone::SetOperatorName(platform::text::FromUtf8(args[0])));
}

// Each network by the bits it sets, fastest first: a network in reach brings the
// slower ones with it, and the fastest bit set names what is in reach.
struct NetworkName {
    const char *name;
    std::uint32_t bits;
    std::uint32_t fastest;
};
// The order counts when reading back. Stored umts bits are 0x19 = 0x10 + 0x08 + 0x01: the hsdpa
// test for 0x40 fails, then the umts test for 0x10 matches and ends the search before edge and
// gprs, whose bits are set too, get a turn.
constexpr NetworkName kNetworks[] = {{"hsdpa", 0x59, 0x40},
                                     {"umts", 0x19, 0x10},
                                     {"edge", 0x09, 0x08},
                                     {"gprs", 0x01, 0x01},
                                     {"csd", 0x80000000u, 0x80000000u}};

int Network(const std::vector<std::string> &args)
{
    if (args.empty()) {
        const std::uint32_t bits = platform::phone::GetNetworkAvailable();
        const char *shown = "none";
        for (const NetworkName &network : kNetworks)
            if (bits & network.fastest) {
                shown = network.name;
                break;
            }
        std::printf("network %s\n", shown);
        return 0;
    }
    trelin_device::ExpectCount(args, 1, 1, "network [none|csd|gprs|edge|umts|hsdpa]");
    const std::string &name = args[0];
    // Has no table entry because it sets no bit; with 0 stored, the reading loop matches nothing
    // and shows "none".
    if (name == "none")
        return trelin_device::Done(platform::phone::SetNetworkAvailable(0));
    for (const NetworkName &network : kNetworks)
        if (name == network.name)
            return trelin_device::Done(platform::phone::SetNetworkAvailable(network.bits));
    throw std::invalid_argument("unknown network \"" + name + "\"");
}

} // namespace

TRELIN_DEVICE_COMMAND("signal", "STRENGTH [OPERATOR]  signal strength 0-100 and the operator's name", Signal);
TRELIN_DEVICE_COMMAND("operator", "NAME  the mobile operator's name", Operator);
TRELIN_DEVICE_COMMAND("network", "[none|csd|gprs|edge|umts|hsdpa]  the fastest network in reach; no argument: show it",
                      Network);
