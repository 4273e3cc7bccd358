#pragma once
// What a connection setting needs before it can be used. The value 2 (a
// configured synchronisation partner) has no name that scripts see.
namespace Trelin::Services::CommunicationsSettings {

struct SettingsRequirements {
    enum Value : int { AirplaneModeOff = 0, InternetAccess = 1, CellularRadioOn = 3 };
    static constexpr int SyncConfigured = 2;
};

} // namespace Trelin::Services::CommunicationsSettings
