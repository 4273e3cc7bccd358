#pragma once
// What sets one HTTP client apart from another over the shared request engine
// (RequestEngine): everything else (queueing, data connections, the platform's
// reports, the alternate path, closing, inflating) is the engine's.
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/BString.h"

namespace Trelin::Services::HTTP {

// The steps of a request as the engine sees them; a client numbers them in its
// own vocabulary (RequestPolicy::statusNumbers).
enum class RequestPhase : std::uint8_t {
    Waiting,            // another request holds its server's slot
    Connecting,         // a data connection is being obtained
    ConnectingToServer,
    ConnectedToServer,
    SendingRequest,
    Receiving,          // the response headers arrived; the body is being read
    Completed,
    Failed,
    Ended,              // closed or cancelled by its owner; never reported
    Redirected,         // reported only by a client that asks for redirects
};
inline constexpr std::size_t kRequestPhaseCount = 10;

struct RequestPolicy {
    // Requests to one server running at a time.
    std::int32_t limit = 1;
    // The bytes asked of the platform per read.
    std::uint32_t readSize = 576;
    // Content-Encoding values inflated (letter case ignored); any other arrives as sent.
    std::vector<std::u16string> inflated;
    // The Accept-Encoding value sent; empty: none.
    std::u16string acceptEncoding;
    // Port rule: true when requests to one server are counted by the port they go
    // to (443 for an https address without its own), false by the address's port.
    bool serverByConnectPort = false;
    // The number each phase is reported and answered as.
    std::array<std::int32_t, kRequestPhaseCount> statusNumbers{};
    // The platform's redirect reports reach the caller, with the new address.
    bool reportsRedirects = false;
    // A running request stops holding its server after this; zero: until it ends.
    std::chrono::milliseconds slotHold{0};
    // The receive time-out of a request sent again on another path; -1: its own.
    std::int32_t alternatePathTimeoutMs = -1;
    // A POST body goes as its UTF-8 bytes, else as its UTF-16 units (low byte first).
    bool utf8Body = false;
    // A server that asks for a client certificate gets the request again without one.
    bool answersCertificateRequest = false;

    std::int32_t Number(RequestPhase phase) const { return statusNumbers[static_cast<std::size_t>(phase)]; }
    bool Inflates(const std::optional<Bstrlib::BString> &encoding) const;
};

} // namespace Trelin::Services::HTTP
