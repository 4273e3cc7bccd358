#pragma once
// The shell's one asynchronous HTTP client, over the shared request engine
// (RequestEngine): it asks for "gzip" and "deflate" bodies and inflates them, reads
// in 576-byte chunks (unless the request names its own size, as a file download
// does) and reports the statuses of HttpStatus.h. One request per
// server and port runs at a time; the others wait in submission order. A request still running
// after SlotHold stops holding its server, so one slow reply never keeps the next
// waiting until its deadline (HttpRequest::limits) cuts it. The Last-Modified value of
// every response is remembered, so a later request can ask only for a change.
//
// Everything runs on the UI thread. Callers keep what their callbacks use alive until a final status
// (7 or more) was reported or they cancelled the request.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>

#include <boost/intrusive_ptr.hpp>

#include "foundation/IScopedLog.h"
#include "foundation/RefCounted.h"
#include "services/http/HttpRequest.h"
#include "services/http/HttpStatus.h"
#include "services/http/RegisteredClient.h"
#include "services/http/RequestEngine.h"
#include "services/http/ResponseHeaders.h"

namespace Trelin::Services::HTTP {

using StatusCallback = std::function<void(RequestID, Status::Value)>;
using HeadersCallback = std::function<void(RequestID, const ResponseHeaders &)>;

class WinInetHTTPClient : public RefCounted {
public:
    static constexpr std::uint32_t kReadSize = 576;
    // Longer than a forecast takes even over the slow link.
    static constexpr std::chrono::milliseconds kSlotHold{4000};

    // The client of the service registry in force (RegisteredClient), made on first
    // use (the UI dispatcher must be registered).
    static boost::intrusive_ptr<WinInetHTTPClient> Instance();

    ~WinInetHTTPClient() override;

    // Queues a copy of the request and returns its id at once. No body stream asks
    // for the headers only. The priority plays no part.
    virtual RequestID SubmitRequest(const HttpRequest &request, StatusCallback statusCallback,
                                    HeadersCallback headersCallback, std::shared_ptr<std::ostream> body,
                                    std::int32_t priority);
    virtual void SetRequestPriority(RequestID id, std::int32_t priority);
    // Reports nothing; a request that ended already is left alone.
    virtual void CancelRequest(RequestID id);
    virtual void CancelAllRequests();
    virtual void SetLogChannel(boost::intrusive_ptr<Log::IScopedLog> log);

    // The remembered Last-Modified value of an address (its full text), if any.
    const Bstrlib::BString *FindLastModified(const Bstrlib::BString &url) const;
    // Requests in the list (waiting or running).
    std::size_t GetRequestCount() const noexcept { return m_engine.GetRequestCount(); }
    // The status a request has now; Cancelled when it is not in the list.
    Status::Value GetRequestStatus(RequestID id) const;
    // Null once detached.
    ConnectionManager *GetConnectionManager() noexcept { return m_engine.GetConnectionManager(); }
    // Test control: how long a running request holds its server (kSlotHold);
    // for requests activated from now on.
    void SetSlotHold(std::chrono::milliseconds hold) { m_engine.SetSlotHold(hold); }

    // A request's address as logs may show it: no user information, no query.
    static Bstrlib::BString AddressForLog(const lodrin::WebURL &url) { return RequestEngine::AddressForLog(url); }
    // What sets this client apart over the shared engine.
    static RequestPolicy Policy();

    // Ends its requests without a report and lets go of the dispatcher; a detached
    // client takes no requests (their id is 0). UI thread, while the dispatcher lives.
    void Detach() { m_engine.Detach(); }

private:
    friend class RegisteredClient<WinInetHTTPClient>;

    WinInetHTTPClient();

    RequestEngine m_engine;
};

} // namespace Trelin::Services::HTTP
