/*
 * Keeps the state of the radios as bits and numbers in the registry, with readers that decode them
 * and switches that change them. No copy is held in memory, so each reader sees the latest stored
 * value. Flight mode is built from the single switches: it saves which radios were on, turns them
 * off, and brings the saved ones back when it ends.
 */
#include "platform/phone/RadioState.h"

#include "platform/registry/DeviceRegistry.h"

namespace platform::phone {

using registry::Key;
namespace {

constexpr Key HKLM = Key::LocalMachine;

// Clears first and sets second, so a bit named in both ends up set, and bits named in neither
// survive. An unchanged value is not written again and counts as success.
bool UpdateBits(std::u16string_view path, std::u16string_view name, std::uint32_t clear, std::uint32_t set)
{
    const std::uint32_t old = ReadDword(HKLM, path, name, 0);
    const std::uint32_t value = (old & ~clear) | set;
    return value == old || WriteDword(HKLM, path, name, value);
}

} // namespace

std::u16string WifiAdapterName()
{
    std::u16string name = ReadString(HKLM, registry::kEmulationKey, u"WiFiAdapterName");
    return name.empty() ? std::u16string(kDefaultWifiAdapterName) : name;
}

bool IsPhoneRadioOn()
{
    return (ReadDword(HKLM, kPhoneStateKey, u"Status", 0) & kStatusRadioOff) == 0;
}

bool IsWifiOn()
{
    return (ReadDword(HKLM, kHardwareStateKey, u"WiFi", 0) & kWifiPower) != 0;
}

std::uint32_t BluetoothMode()
{
    // The stored bits 1 and 3 stand for modes 1 and 2; any other pattern reads as off.
    // SwitchBluetooth maps the other way, so mode 2 is stored as 3 and read back as 2.
    switch (ReadDword(HKLM, kHardwareStateKey, u"Bluetooth", 0) & kBluetoothModeMask) {
    case 1:
        return 1;
    case 3:
        return 2;
    default:
        return 0;
    }
}

bool IsDataEnabled()
{
    return ReadDword(HKLM, kPhoneStateKey, u"DataServicesDisabled", 0) == 0;
}

bool IsWirelessOn()
{
    return ReadDword(HKLM, kPowerStateKey, u"Wireless", 1) != 0;
}

bool SwitchPhoneRadio(bool on)
{
    return UpdateBits(kPhoneStateKey, u"Status", kStatusRadioOff, on ? 0 : kStatusRadioOff);
}

bool SwitchWifi(bool on)
{
    // Switching off also drops the connected bit, so Wi-Fi is not left connected without power.
    // Switching on leaves that bit as it is.
    return UpdateBits(kHardwareStateKey, u"WiFi", on ? 0 : kWifiPower | kWifiConnected, on ? kWifiPower : 0);
}

bool SwitchWifiConnected(bool connected)
{
    if (connected && !IsWifiOn())
        return false;
    return UpdateBits(kHardwareStateKey, u"WiFi", kWifiConnected, connected ? kWifiConnected : 0);
}

bool SwitchBluetooth(std::uint32_t mode)
{
    const std::uint32_t bits = mode == 1 ? 1u : mode == 2 ? 3u : 0u;
    return UpdateBits(kHardwareStateKey, u"Bluetooth", kBluetoothModeMask, bits);
}

bool SwitchData(bool on)
{
    if (!WriteDword(HKLM, registry::kEmulationKey, u"DataConnected", on ? 1 : 0))
        return false;
    const std::uint32_t disabled = on ? 0 : 1;
    // Written only when it differs; an absent value reads as 0, which means enabled.
    return ReadDword(HKLM, kPhoneStateKey, u"DataServicesDisabled", 0) == disabled ||
           WriteDword(HKLM, kPhoneStateKey, u"DataServicesDisabled", disabled);
}

bool SwitchFlightMode(bool flightModeOn)
{
    if (flightModeOn) {
        // Entering twice must stop here: a second pass would find the radios off and overwrite the
        // saved states with zeros.
        if (!IsWirelessOn())
            return true;
        const bool phone = IsPhoneRadioOn(), wifi = IsWifiOn();
        const std::uint32_t bluetooth = BluetoothMode();
        bool ok = WriteDword(HKLM, registry::kEmulationKey, u"SavedPhone", phone ? 1 : 0) &&
                  WriteDword(HKLM, registry::kEmulationKey, u"SavedWiFi", wifi ? 1 : 0) &&
                  WriteDword(HKLM, registry::kEmulationKey, u"SavedBluetooth", bluetooth);
        // The switch stands before "&& ok" so that it runs even after an earlier failure; the
        // other way round, one failed write would leave the remaining radios on.
        ok = SwitchPhoneRadio(false) && ok;
        ok = SwitchBluetooth(0) && ok;
        ok = SwitchWifi(false) && ok;
        return WriteDword(HKLM, kPowerStateKey, u"Wireless", 0) && ok;
    }
    if (IsWirelessOn())
        return true;
    bool ok = WriteDword(HKLM, kPowerStateKey, u"Wireless", 1);
    // With nothing saved, the defaults bring back the phone radio alone.
    if (ReadDword(HKLM, registry::kEmulationKey, u"SavedPhone", 1) != 0)
        ok = SwitchPhoneRadio(true) && ok;
    if (const std::uint32_t mode = ReadDword(HKLM, registry::kEmulationKey, u"SavedBluetooth", 0); mode != 0)
        ok = SwitchBluetooth(mode) && ok;
    // Only power returns; the connected bit was cleared on entry and is not saved.
    if (ReadDword(HKLM, registry::kEmulationKey, u"SavedWiFi", 0) != 0)
        ok = SwitchWifi(true) && ok;
    return ok;
}

} // namespace platform::phone
