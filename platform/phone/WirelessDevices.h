#pragma once
// The notification broker's wireless calls: the list of radios with their
// states, switching one radio, and the flight-mode (wireless) state.
#include <cstdint>
#include <string>

namespace platform::phone {

using HRESULT = std::int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_FAIL = HRESULT(0x80004005);
inline constexpr HRESULT E_NOTIMPL = HRESULT(0x80004001);
inline constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057);

enum RadioDeviceType : std::uint32_t { RADIODEVICES_MANAGED = 1, RADIODEVICES_PHONE = 2, RADIODEVICES_BLUETOOTH = 3 };

struct RadioDevice {
    std::u16string deviceName;
    std::u16string displayName;
    std::uint32_t state = 0; // 0 off, 1 on
    std::uint32_t desiredState = 0;
    RadioDeviceType type = RADIODEVICES_MANAGED;
    RadioDevice *next = nullptr;
};

// A new list (free it with FreeDeviceList); flags are not used.
HRESULT GetWirelessDevices(RadioDevice **list, std::uint32_t flags);
// Switches the radio the record names; saveAction is accepted as given.
HRESULT ChangeRadioState(RadioDevice *device, std::uint32_t state, std::uint32_t saveAction);
HRESULT FreeDeviceList(RadioDevice *list);

// 0 while in flight mode.
HRESULT GetWirelessState(std::uint32_t *state);
HRESULT SetWirelessState(std::uint32_t state);

} // namespace platform::phone
