#pragma once
// The emulated radios. Their state lives in the status values the system
// watches, so switching a radio rewrites its mirror and every watcher (in this
// or another process) hears of it:
//   HKLM System\State\Phone "Status"          bit 4 set while the phone radio is off
//   HKLM System\State\Hardware "WiFi"          bit 1 power, bit 4 connected
//   HKLM System\State\Hardware "Bluetooth"     bits 0-1 mode (0 off, 1 connectable,
//                                              3 discoverable), bit 3 present
//   HKLM System\State\Phone "DataServicesDisabled"  non-zero while data is off
//   HKLM System\CurrentControlSet\Control\Power\State "Wireless"  0 in flight mode
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::phone {

inline constexpr std::u16string_view kPhoneStateKey = u"System\\State\\Phone";
inline constexpr std::u16string_view kHardwareStateKey = u"System\\State\\Hardware";
inline constexpr std::u16string_view kPowerStateKey = u"System\\CurrentControlSet\\Control\\Power\\State";

inline constexpr std::uint32_t kStatusRadioOff = 1u << 4;
inline constexpr std::uint32_t kWifiPower = 1u << 1;
inline constexpr std::uint32_t kWifiConnected = 1u << 4;
inline constexpr std::uint32_t kBluetoothModeMask = 3u;
inline constexpr std::uint32_t kBluetoothPresent = 1u << 3;

// The adapter name the emulated WiFi card reports, unless the emulation's
// "WiFiAdapterName" says otherwise.
inline constexpr std::u16string_view kDefaultWifiAdapterName = u"{98C5250D-C29A-4985-AE5F-AFE5367E5006}\\TNETWLN1";
std::u16string WifiAdapterName();

bool IsPhoneRadioOn();
bool IsWifiOn();
// Bluetooth mode as the Bluetooth utility numbers it: 0 off, 1 connectable, 2 discoverable.
std::uint32_t BluetoothMode();
bool IsDataEnabled();
// Flight mode off (radios allowed).
bool IsWirelessOn();

// The switches themselves, as the radio drivers would flip them.
bool SwitchPhoneRadio(bool on);
bool SwitchWifi(bool on);
bool SwitchWifiConnected(bool connected);
bool SwitchBluetooth(std::uint32_t mode);
// Data on brings up a modem connection; off hangs it up.
bool SwitchData(bool on);
// Entering flight mode remembers and switches off the phone, Bluetooth and
// WiFi; leaving it switches back on, in that order, those that were on.
bool SwitchFlightMode(bool flightModeOn);

} // namespace platform::phone
