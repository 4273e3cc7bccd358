#pragma once
// The bootstrap's own asynchronous HTTP client, apart from the shell's main one
// (its own list, ids and limit): one request at a time per server and port, a
// data connection for each, the platform's HTTP interface on libcurl with TLS
// peers always verified, the body read in 10,000-byte chunks into the caller's
// stream and inflated when it is "zlib" or "gzip" (any other encoding arrives as
// sent). An https address is reached on its own port (443 unless it names one).
// A certificate the device does not trust fails the request: nothing is relaxed
// and sent again.
//
// Everything runs on the UI thread: the platform's reports are copied and posted
// to the UI dispatcher under the client's own dispatch id, cancelled when the
// client goes. The owner of a request ends it early with Close (no report).
#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <ostream>
#include <string>

#include <boost/intrusive_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include "foundation/RefCounted.h"
#include "operators/dravik/DravikBodyReader.h"
#include "operators/dravik/DravikHTTPStatus.h"
#include "platform/net/InternetTypes.h"
#include "services/http/ConnectionManager.h"
#include "services/http/HttpRequest.h"
#include "services/http/HttpStatus.h"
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

    // The process-wide client, made on first use (the UI dispatcher must be registered).
    static boost::intrusive_ptr<CDravikHTTPClient> Instance();

    ~CDravikHTTPClient() override;

    // Queues a copy of the request and returns its id at once. receiveTimeoutMs -1:
    // the platform's own. A POST body is sent as its UTF-8 bytes.
    RequestID SubmitRequest(std::int32_t receiveTimeoutMs, const HttpRequest &request,
                            DravikStatusCallback statusCallback, DravikHeadersCallback headersCallback,
                            std::shared_ptr<std::ostream> body);
    // Ends a request that has not ended yet, without a report; the next waiting
    // request to its server starts.
    void Close(RequestID id);

    // The status a request has now; Closed when it is not in the list.
    DravikHTTPStatus::Value GetRequestStatus(RequestID id) const;
    std::size_t GetRequestCount() const noexcept { return m_requests.size(); }

    // The port a request to the address goes to.
    static std::uint16_t PortOf(const lodrin::WebURL &url);

private:
    struct Record;

    CDravikHTTPClient();

    static void OnInternetStatus(platform::net::HINTERNET handle, std::uintptr_t context, std::uint32_t status,
                                 const void *information, std::uint32_t length);
    void HandleInternetStatus(platform::net::HINTERNET handle, std::uint32_t status,
                              const std::shared_ptr<const std::string> &information);
    void HandleCompletion(Record &record, const platform::net::InternetAsyncResult &result);
    void OnConnectionStatus(RequestID id, ConnectionStatus::Value status);
    void Activate(Record &record);
    void DispatchRequest(Record &record);
    void Send(Record &record);
    void ReadBody(Record &record);
    // False when the chunk ended the request.
    bool ProcessChunk(Record &record);
    void QueryResponseHeaders(Record &record, ResponseHeaders &headers);
    // Reports the status (with data) and tells whether the record is still there.
    bool Report(Record &record, const std::shared_ptr<const std::string> &data = nullptr, std::uint32_t length = 0);
    void Fail(Record &record);
    void EndRequest(Record &record);
    void CloseHandles(Record &record);
    void ActivateNextWaiting(const lodrin::WebURL &url);
    void Remove(RequestID id);
    Record *Find(RequestID id);
    Record *FindByHandle(platform::net::HINTERNET handle);

    RequestID m_nextId = 1;
    std::list<std::unique_ptr<Record>> m_requests;
    ConnectionManager m_connectionManager;
    // The bootstrap's server takes one request at a time.
    std::int32_t m_limit = 1;
    std::uint32_t m_dispatchId = 0;
};

} // namespace Trelin::Services::HTTP
