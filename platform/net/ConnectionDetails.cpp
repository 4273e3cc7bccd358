/*
 * Works out afresh on each call, from the data link and two registry values, which of three
 * connections holds an address.
 */
#include "platform/net/ConnectionDetails.h"

#include "platform/net/DataLink.h"
#include "platform/registry/DeviceRegistry.h"
#include "platform/phone/RadioState.h"

namespace platform::net {

std::vector<ConnectionDetail> ConnMgrQueryDetailedStatus()
{
    using platform::registry::HKEY_LOCAL_MACHINE;
    // The card needs both bits, power and connected: a powered card that has joined no network has
    // no address.
    const std::uint32_t wifi = registry::ReadDword(HKEY_LOCAL_MACHINE, phone::kHardwareStateKey, u"WiFi", 0);
    const bool cradled = registry::ReadDword(HKEY_LOCAL_MACHINE, phone::kHardwareStateKey, u"Cradled", 0) != 0;
    return {
        {CM_CONNTYPE_CELLULAR, GetDataLink() != DataLink::Off},
        {CM_CONNTYPE_NIC, (wifi & phone::kWifiPower) != 0 && (wifi & phone::kWifiConnected) != 0},
        {CM_CONNTYPE_PC, cradled},
    };
}

} // namespace platform::net
