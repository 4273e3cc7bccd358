#pragma once
// Where the bootstrap is. Scripts see the values as DravikBootstrapStatus_<name> constants.
namespace Trelin::Services::DravikBootstrap {

struct DravikBootstrapStatus {
    enum Value : int {
        Idle = 0,
        Connecting = 1,
        Connected = 2,
        SendingRequest = 3,
        Redirect = 4,
        ReceiveResponse = 5,
        Closed = 6,
        Unknown = 7,
        Error = 8,
        Completed = 9,
        Disconnected = 10,
    };
};

} // namespace Trelin::Services::DravikBootstrap
