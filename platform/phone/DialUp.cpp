/*
 * Presents the emulated data connection as a remote-access connection with one fixed handle.
 * Whether it exists is read afresh from the "DataConnected" registry value on each listing or
 * status query, so nothing is cached here. Hanging up clears that value, after which the listing
 * is empty.
 */
#include "platform/phone/DialUp.h"

#include "platform/registry/DeviceRegistry.h"
#include "platform/phone/RadioState.h"
#include "platform/phone/Recorder.h"

namespace platform::phone {

using registry::Key;
namespace {

// Only a token to compare with: it is non-null but points at nothing, so it must never be
// dereferenced.
const HRASCONN kCellular = reinterpret_cast<HRASCONN>(std::uintptr_t(1));

bool DataConnected()
{
    return ReadDword(Key::LocalMachine, registry::kEmulationKey, u"DataConnected", 0) != 0;
}

} // namespace

std::uint32_t RasEnumConnections(std::vector<RasConnection> &connections, std::size_t maxEntries)
{
    connections.clear();
    if (GetAnswer(Call::RasEnumerate) == Answer::Fail)
        return 632; // wrong structure size, as the service answers a bad buffer
    if (DataConnected() && maxEntries > 0)
        connections.push_back({kCellular, u"Cellular"});
    return 0;
}

std::uint32_t RasGetConnectStatus(HRASCONN connection, RasConnectionStatus &status)
{
    if (connection != kCellular || !DataConnected())
        return 6; // invalid handle
    status.deviceType = u"modem";
    status.deviceName = u"Cellular Line";
    return 0;
}

std::uint32_t RasHangUp(HRASCONN connection)
{
    // Only the handle is checked, so hanging up when data is already off also returns 0.
    if (connection != kCellular)
        return 6;
    Record("ras-hangup Cellular");
    WriteDword(Key::LocalMachine, registry::kEmulationKey, u"DataConnected", 0);
    return 0;
}

} // namespace platform::phone
