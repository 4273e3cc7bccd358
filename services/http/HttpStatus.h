#pragma once
// The request number and the status of a request of the HTTP client, as its
// status callbacks report it. Every status of 7 or more is final: 7 is success.
#include <cstdint>

namespace Trelin::Services::HTTP {

// Numbers start at 1, so 0 names no request.
using RequestID = std::uint64_t;

struct Status {
    enum Value : std::int32_t {
        Queued = 0,             // waiting until fewer than the limit of requests to its server run
        Connecting = 1,         // a data connection is being obtained
        ConnectingToServer = 3,
        ConnectedToServer = 4,
        SendingRequest = 5,
        Receiving = 6,          // the response headers arrived; the body is being read
        Completed = 7,
        Failed = 8,
        Cancelled = 11,
    };
};

} // namespace Trelin::Services::HTTP
