/*
 * Derives the state of the data link from the phone's switches and a registry flag, and writes
 * changes back there. No state is kept in memory, so each call sees what other processes have set.
 */
#include "platform/net/DataLink.h"

#include "platform/registry/DeviceRegistry.h"
#include "platform/phone/RadioState.h"

namespace platform::net {
namespace {

using registry::Key;
constexpr Key HKLM = Key::LocalMachine;

} // namespace

DataLink GetDataLink()
{
    if (!phone::IsDataEnabled() || !phone::IsPhoneRadioOn() || !phone::IsWirelessOn())
        return DataLink::Off;
    return registry::ReadDword(HKLM, registry::kEmulationKey, u"DataLinkSlow", 0) != 0 ? DataLink::Slow : DataLink::On;
}

bool SetDataLink(DataLink link)
{
    // Off clears the slow flag too. A failed write returns before data services are touched.
    const bool slow = link == DataLink::Slow;
    if (registry::ReadDword(HKLM, registry::kEmulationKey, u"DataLinkSlow", 0) != (slow ? 1u : 0u) &&
        !registry::WriteDword(HKLM, registry::kEmulationKey, u"DataLinkSlow", slow ? 1 : 0))
        return false;
    return phone::SwitchData(link != DataLink::Off);
}

bool IsRoaming()
{
    return (registry::ReadDword(HKLM, phone::kPhoneStateKey, u"Status", 0) & kRoamingBit) != 0;
}

bool SetRoaming(bool roaming)
{
    const std::uint32_t old = registry::ReadDword(HKLM, phone::kPhoneStateKey, u"Status", 0);
    // Only the roaming bit may change, as "Status" holds other bits: clearing it in 0x210 leaves
    // 0x010.
    const std::uint32_t value = roaming ? (old | kRoamingBit) : (old & ~kRoamingBit);
    return value == old || registry::WriteDword(HKLM, phone::kPhoneStateKey, u"Status", value);
}

} // namespace platform::net
