#pragma once
// Radio values: converters from the mirrored status bits (flight mode comes
// from the platform itself) and the setters that switch the radios.
//
// DataRadioOn reads true while "DataServicesDisabled" is non-zero, and setting
// it, to either value, switches the data connection off. The bundled pages are
// written against exactly that, so it stays as it is.
#include <cstdint>

#include "services/machine_status/BluetoothConnectionStatus.h"

namespace Trelin::Services {

bool FlightModeOffFromPlatform(const std::uint32_t &raw);
void SetFlightModeOff(const bool &off);
BluetoothConnectionStatus::Value BluetoothStatusFromRaw(const std::uint32_t &raw);
bool BluetoothPresentFromRaw(const std::uint32_t &raw);
void SetBluetoothMode(const BluetoothConnectionStatus::Value &status);
bool Bit1FromRaw(const std::uint32_t &raw);
bool Bit4FromRaw(const std::uint32_t &raw);
bool Bit16FromRaw(const std::uint32_t &raw);
bool Bit17FromRaw(const std::uint32_t &raw);
bool PhoneRadioOnFromStatus(const std::uint32_t &raw);
bool RoamingFromStatus(const std::uint32_t &raw);
void SetWifiPower(const bool &on);
void SetPhoneRadio(const bool &on);
void TurnDataRadioOff(const bool &value);

// Switches every radio of the type (and, when a name is given, of that device
// name) that is not yet in the wanted state; the platform's result of the last
// switch, or of the list query when nothing was switched.
std::int32_t ChangeRadioStates(bool on, std::uint32_t type, const char16_t *name);

} // namespace Trelin::Services
