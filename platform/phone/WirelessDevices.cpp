/*
 * Presents the radio switches as a linked list of device records and as one wireless on/off state.
 * GetWirelessDevices makes a snapshot that the caller owns and frees; ChangeRadioState switches
 * the radio behind a record and then updates that record alone. Changes are recorded before they
 * are tried, so failed switches show too.
 */
#include "platform/phone/WirelessDevices.h"

#include "platform/phone/RadioState.h"
#include "platform/phone/Recorder.h"
#include "platform/text/Utf.h"

namespace platform::phone {

HRESULT GetWirelessDevices(RadioDevice **list, std::uint32_t)
{
    if (!list)
        return E_INVALIDARG;
    // Built tail first, so the caller walks Wi-Fi, Bluetooth, phone.
    auto *phone = new RadioDevice{u"RIL1", u"Phone", IsPhoneRadioOn() ? 1u : 0u, 0, RADIODEVICES_PHONE, nullptr};
    phone->desiredState = phone->state;
    const std::uint32_t bt = BluetoothMode() != 0 ? 1u : 0u;
    auto *bluetooth = new RadioDevice{u"BTHUSB1", u"Bluetooth", bt, bt, RADIODEVICES_BLUETOOTH, phone};
    const std::uint32_t wifi = IsWifiOn() ? 1u : 0u;
    *list = new RadioDevice{WifiAdapterName(), u"Wi-Fi", wifi, wifi, RADIODEVICES_MANAGED, bluetooth};
    return S_OK;
}

HRESULT ChangeRadioState(RadioDevice *device, std::uint32_t state, std::uint32_t saveAction)
{
    if (!device)
        return E_INVALIDARG;
    Record("radio-state " + std::to_string(device->type) + " " + platform::text::ToUtf8(device->deviceName) + " " +
           std::to_string(state) + " " + std::to_string(saveAction));
    bool ok = false;
    switch (device->type) {
    case RADIODEVICES_MANAGED:
        // The record must carry the current adapter name; otherwise nothing is switched and the
        // call fails.
        ok = device->deviceName == WifiAdapterName() && SwitchWifi(state != 0);
        break;
    case RADIODEVICES_PHONE:
        ok = SwitchPhoneRadio(state != 0);
        break;
    case RADIODEVICES_BLUETOOTH:
        // On means connectable (1); this call never asks for discoverable (2).
        ok = SwitchBluetooth(state != 0 ? 1 : 0);
        break;
    }
    // An unknown type or a failed switch leaves the record's states as they were.
    if (!ok)
        return E_FAIL;
    device->state = device->desiredState = state;
    return S_OK;
}

HRESULT FreeDeviceList(RadioDevice *list)
{
    while (list) {
        RadioDevice *next = list->next;
        delete list;
        list = next;
    }
    return S_OK;
}

HRESULT GetWirelessState(std::uint32_t *state)
{
    if (!state || GetAnswer(Call::WirelessState) == Answer::Fail)
        return E_FAIL;
    *state = IsWirelessOn() ? 1 : 0;
    return S_OK;
}

HRESULT SetWirelessState(std::uint32_t state)
{
    Record("wireless-state " + std::to_string(state));
    if (GetAnswer(Call::SetWirelessState) == Answer::Fail)
        return E_FAIL;
    // The sense flips: wireless state 0 asks for flight mode on.
    return SwitchFlightMode(state == 0) ? S_OK : E_FAIL;
}

} // namespace platform::phone
