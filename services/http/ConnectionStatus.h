#pragma once
// The state of a data connection as the connection manager reports it.
#include <cstdint>

namespace Trelin::Services {

struct ConnectionStatus {
    enum Value : std::int32_t {
        Connecting = 0,
        Connected = 1,
        Disconnected = 2, // suspended, or waiting for a path or for the phone
        Failed = 3,       // no destination network connected, or the connection was lost
    };
};

} // namespace Trelin::Services
