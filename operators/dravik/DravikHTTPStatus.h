#pragma once
// The statuses of a request of the bootstrap's HTTP client. They are numbered
// apart from the main client's: here 11 is a redirect, reported with the new
// address, and 10 a request its owner closed (never reported).
#include <cstdint>

namespace Trelin::Services::HTTP {

struct DravikHTTPStatus {
    enum Value : std::int32_t {
        Waiting = 0,            // another request to the same server and port holds the only slot
        WaitingForConnection = 1,
        ConnectingToServer = 3,
        ConnectedToServer = 4,
        SendingRequest = 5,
        ReceivingResponse = 6,
        Completed = 7,
        Failed = 8,
        Closed = 10,
        Redirected = 11,
    };
};

} // namespace Trelin::Services::HTTP
