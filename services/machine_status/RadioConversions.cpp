/*
 * Turns raw status words into the values that pages read, and switches the radios when such a
 * value is set. The wifi and phone setters go through ChangeRadioStates, while flight mode,
 * Bluetooth and the data connection each call a platform interface of their own. A failed switch
 * is thrown as std::runtime_error, except for Bluetooth, whose result is not looked at.
 */
#include "services/machine_status/RadioConversions.h"

#include <memory>
#include <stdexcept>
#include <vector>

#include "foundation/RegistryKey.h"
#include "platform/phone/Bluetooth.h"
#include "platform/phone/DialUp.h"
#include "platform/phone/RadioInterface.h"
#include "platform/phone/WirelessDevices.h"

namespace Trelin::Services {
namespace {

namespace phone = platform::phone;

const char16_t *const kDefaultWifiAdapter = u"{98C5250D-C29A-4985-AE5F-AFE5367E5006}\\TNETWLN1";

Bstrlib::BString WifiAdapterName()
{
    RegistryKey key(RegistryKey::RootKey::LocalMachine, Bstrlib::BString(u"Software\\Qxv\\Gavrel\\WLAN"));
    Bstrlib::BString name;
    // An empty DeviceName counts as missing, since ChangeRadioStates would otherwise look for a
    // device with an empty name.
    if (!key.GetString(Bstrlib::BString(u"DeviceName"), name) || name.length() == 0)
        name = kDefaultWifiAdapter;
    return name;
}

} // namespace

// The raw argument is ignored; the state is asked of the platform at each call.
bool FlightModeOffFromPlatform(const std::uint32_t &)
{
    std::uint32_t state = 0;
    if (phone::GetWirelessState(&state) < 0)
        throw std::runtime_error("Failed to get the flight mode state.");
    // Zero means flight mode is on; every other state reads as off.
    return state != 0;
}

void SetFlightModeOff(const bool &off)
{
    if (phone::SetWirelessState(off ? 1 : 0) < 0)
        throw std::runtime_error("Failed to enter or leave fight mode.");
}

BluetoothConnectionStatus::Value BluetoothStatusFromRaw(const std::uint32_t &raw)
{
    // The two low bits form one state and bit 3 is separate: a raw value of 0x0B has low bits 3,
    // so it is Discoverable, and has bit 3 set, so BluetoothPresentFromRaw is true. Low bits of 2
    // give None.
    switch (raw & 3u) {
    case 3:
        return BluetoothConnectionStatus::Discoverable;
    case 1:
        return BluetoothConnectionStatus::Connectable;
    case 0:
        return BluetoothConnectionStatus::Off;
    default:
        return BluetoothConnectionStatus::None;
    }
}

bool BluetoothPresentFromRaw(const std::uint32_t &raw)
{
    return (raw & (1u << 3)) != 0;
}

void SetBluetoothMode(const BluetoothConnectionStatus::Value &status)
{
    // The modes written are not the raw bits read: Discoverable is written as 2 but read as 3. Off
    // and None both write 0.
    const std::uint32_t mode = status == BluetoothConnectionStatus::Connectable    ? 1
                               : status == BluetoothConnectionStatus::Discoverable ? 2
                                                                                   : 0;
    phone::BthSetMode(mode);
}

bool Bit1FromRaw(const std::uint32_t &raw)
{
    return (raw & (1u << 1)) != 0;
}

bool Bit4FromRaw(const std::uint32_t &raw)
{
    return (raw & (1u << 4)) != 0;
}

bool Bit16FromRaw(const std::uint32_t &raw)
{
    return (raw & (1u << 16)) != 0;
}

bool Bit17FromRaw(const std::uint32_t &raw)
{
    return (raw & (1u << 17)) != 0;
}

bool PhoneRadioOnFromStatus(const std::uint32_t &raw)
{
    // The bit is set while the radio is off, so 0x10 gives false and 0 gives true.
    return (raw & (1u << 4)) == 0;
}

bool RoamingFromStatus(const std::uint32_t &raw)
{
    return (raw & (1u << 9)) != 0;
}

std::int32_t ChangeRadioStates(bool on, std::uint32_t type, const char16_t *name)
{
    phone::RadioDevice *list = nullptr;
    // On failure the function returns at once, without a list to walk or free.
    std::int32_t result = phone::GetWirelessDevices(&list, 0);
    if (result < 0)
        return result;
    const std::uint32_t wanted = on ? 1 : 0;
    for (phone::RadioDevice *device = list; device; device = device->next) {
        // Devices already in the wanted state are left alone, so asking twice for the same state
        // switches nothing the second time.
        if (device->type != type || device->state == wanted)
            continue;
        if (name && device->deviceName != name)
            continue;
        result = phone::ChangeRadioState(device, wanted, 1);
    }
    // Freed only after the loop, because the device pointers and their next links lie in this
    // list.
    phone::FreeDeviceList(list);
    return result;
}

void SetWifiPower(const bool &on)
{
    // The name limits the switch to this one adapter; other managed devices keep their state.
    const Bstrlib::BString name = WifiAdapterName();
    if (ChangeRadioStates(on, phone::RADIODEVICES_MANAGED, name) < 0)
        throw std::runtime_error("Failed to turn the wifi radio off.");
}

void SetPhoneRadio(const bool &on)
{
    if (ChangeRadioStates(on, phone::RADIODEVICES_PHONE, nullptr) < 0)
        throw std::runtime_error("Failed to turn the phone radio off.");
}

void TurnDataRadioOff(const bool &)
{
    std::vector<phone::RasConnection> connections;
    // A failed enumeration is no error here: the hang-ups are skipped and the radio request below
    // is still made.
    if (phone::RasEnumConnections(connections, 10) == 0) {
        for (const phone::RasConnection &connection : connections) {
            phone::RasConnectionStatus status;
            // Only connections over a modem are hung up; one whose status cannot be read is left
            // open.
            if (phone::RasGetConnectStatus(connection.handle, status) == 0 &&
                status.deviceType.find(u"modem") != std::u16string::npos)
                phone::RasHangUp(connection.handle);
        }
    }
    phone::HRIL ril = nullptr;
    phone::HRESULT result = phone::RIL_Initialize(1, &ril, 0x80FF0000u);
    // The request and the release both need the handle, so they run only after a successful start.
    if (result >= 0) {
        const std::uint32_t request[2] = {1337, 1};
        result = phone::RIL_DevSpecific(ril, request, sizeof(request));
        phone::RIL_Deinitialize(ril);
    }
    // A radio layer that does not implement the request counts as success; the hang-ups above have
    // been tried by then.
    if (result >= 0 || result == phone::E_NOTIMPL)
        return;
    throw std::runtime_error("Failed to turn the data radio off.");
}

} // namespace Trelin::Services
