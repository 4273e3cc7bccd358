#pragma once
// The connection settings the communications page lists.
namespace Trelin::Services::CommunicationsSettings {

struct SettingType {
    enum Value : int { NONE = 0, AirplaneMode = 1, Phone = 2, Bluetooth = 3, WiFi = 4, DataConnections = 5, MicrosoftPush = 6 };
};

} // namespace Trelin::Services::CommunicationsSettings
