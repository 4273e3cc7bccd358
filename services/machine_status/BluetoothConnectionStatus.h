#pragma once
// The Bluetooth radio's mode. Scripts see the enumerators as BluetoothConnectionStatus_<name> constants.
namespace Trelin::Services {

struct BluetoothConnectionStatus {
    enum Value : int { None = 0, Off = 1, Connectable = 2, Discoverable = 3 };
};

} // namespace Trelin::Services
