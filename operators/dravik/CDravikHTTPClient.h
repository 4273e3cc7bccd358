#pragma once
// The bootstrap's own asynchronous HTTP client, apart from the shell's main one
// (its own list, ids and limit), over the shared request engine (RequestEngine):
// one request at a time per server and port, counted by the port it goes to; the
// body read in 10,000-byte chunks into the caller's stream and inflated when it is
// "zlib" or "gzip" (any other encoding arrives as sent); redirects reported with
// their new address; the POST body sent as UTF-8. An https address is reached on
// its own port (443 unless it names one). A certificate the device does not trust
// fails the request: nothing is relaxed and sent again.
//
// Everything runs on the UI thread. The owner of a request ends it early with
// Close (no report).
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include <boost/intrusive_ptr.hpp>

#include "foundation/RefCounted.h"
#include "operators/dravik/DravikHTTPStatus.h"
#include "services/http/HttpRequest.h"
#include "services/http/HttpStatus.h"
#include "services/http/RegisteredClient.h"
#include "services/http/RequestEngine.h"
#include "services/http/ResponseHeaders.h"

namespace Trelin::Services::HTTP {

// status, then the status's data: for Redirected the new address as UTF-16 units
// (length: their number), for statuses 3 to 5 the platform's information (length:
// bytes), else empty.
using DravikStatusCallback = std::function<void(RequestID, DravikHTTPStatus::Value,
                                                const std::shared_ptr<const std::string> &, std::uint32_t)>;
using DravikHeadersCallback = std::function<void(RequestID, const ResponseHeaders &)>;

class CDravikHTTPClient : public RefCounted {
public:
    static constexpr std::uint32_t kReadSize = 10000;
    // The time-out of a request sent again on another path after its server could not be reached.
    static constexpr std::int32_t kAlternatePathTimeoutMs = 4000;

    // The client of the service registry in force (RegisteredClient), made on first
    // use (the UI dispatcher must be registered).
    static boost::intrusive_ptr<CDravikHTTPClient> Instance();

    ~CDravikHTTPClient() override;

    // Queues a copy of the request and returns its id at once. receiveTimeoutMs -1:
    // the platform's own.
    RequestID SubmitRequest(std::int32_t receiveTimeoutMs, const HttpRequest &request,
                            DravikStatusCallback statusCallback, DravikHeadersCallback headersCallback,
                            std::shared_ptr<std::ostream> body);
    // Ends a request that has not ended yet, without a report; the next waiting
    // request to its server starts.
    void Close(RequestID id);

    // The status a request has now; Closed when it is not in the list.
    DravikHTTPStatus::Value GetRequestStatus(RequestID id) const;
    std::size_t GetRequestCount() const noexcept { return m_engine.GetRequestCount(); }

    // The port a request to the address goes to.
    static std::uint16_t PortOf(const lodrin::WebURL &url) { return RequestEngine::PortOf(url); }
    // What sets this client apart over the shared engine.
    static RequestPolicy Policy();

    // Ends its requests without a report and lets go of the dispatcher; a detached
    // client takes no requests (their id is 0). UI thread, while the dispatcher lives.
    void Detach() { m_engine.Detach(); }

private:
    friend class RegisteredClient<CDravikHTTPClient>;

    CDravikHTTPClient();

    RequestEngine m_engine;
};

} // namespace Trelin::Services::HTTP
