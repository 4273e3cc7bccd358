#pragma once
// Why a forecast fetch failed, as far as the fetch could tell: the pages say it
// to the person, who can act on it (turn data on, try later).
#include <cstdint>

namespace Trelin::Services::Weather {

struct FetchFailure {
    enum Value : std::int32_t {
        None = 0,
        NotAllowed = 1,       // automatic downloads are off, or roaming forbids them
        NoDataConnection = 2, // no data connection came up: the server was never tried
        ServerNotReached = 3, // the server was tried and did not answer
        ServerError = 4,      // the server answered with an error status
        UnusableReply = 5,    // the server's replies could not be read
    };
};

} // namespace Trelin::Services::Weather
