#pragma once
// The shell's one asynchronous HTTP client. For each request it obtains a data
// connection (ConnectionManager), opens the platform's HTTP interface on it (with
// or without the connection's proxy), sends the request, reads the response as it
// arrives, inflates "gzip" and "deflate" bodies into the caller's stream and
// reports progress to the caller's callbacks. One request per server and port
// runs at a time; the others wait in submission order. A request still running
// after SlotHold stops holding its server, so one slow reply never keeps the next
// waiting until its deadline (HttpRequest::limits) cuts it. The Last-Modified value of
// every response is remembered, so a later request can ask only for a change.
//
// Everything runs on the UI thread: the platform's reports are copied and posted
// to the UI dispatcher under the client's own dispatch id, cancelled when the
// client goes. Callers keep what their callbacks use alive until a final status
// (7 or more) was reported or they cancelled the request.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <ostream>
#include <string>
#include <utility>

#include <boost/intrusive_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include "foundation/IScopedLog.h"
#include "foundation/RefCounted.h"
#include "platform/net/InternetTypes.h"
#include "services/common/DelayedCalls.h"
#include "services/http/BodyDecoder.h"
#include "services/http/ConnectionManager.h"
#include "services/http/HttpRequest.h"
#include "services/http/HttpStatus.h"
#include "services/http/ResponseHeaders.h"

namespace Trelin::Services::HTTP {

using StatusCallback = std::function<void(RequestID, Status::Value)>;
using HeadersCallback = std::function<void(RequestID, const ResponseHeaders &)>;

class WinInetHTTPClient : public RefCounted {
public:
    static constexpr std::uint32_t kReadSize = 576;
    static constexpr std::size_t kLastModifiedLimit = 10000;
    // Longer than a forecast takes even over the slow link.
    static constexpr std::chrono::milliseconds kSlotHold{4000};

    // The process-wide client, made on first use (the UI dispatcher must be registered).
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
    std::size_t GetRequestCount() const noexcept { return m_requests.size(); }
    // The status a request has now; Cancelled when it is not in the list.
    Status::Value GetRequestStatus(RequestID id) const;
    ConnectionManager &GetConnectionManager() noexcept { return m_connectionManager; }
    // Test control: how long a running request holds its server (kSlotHold);
    // for requests activated from now on.
    void SetSlotHold(std::chrono::milliseconds hold) { m_slotHold = hold; }

    // A request's address as logs may show it: no user information, no query.
    static Bstrlib::BString AddressForLog(const lodrin::WebURL &url);

private:
    struct Record;

    WinInetHTTPClient();

    static void OnInternetStatus(platform::net::HINTERNET handle, std::uintptr_t context, std::uint32_t status,
                                 const void *information, std::uint32_t length);
    void HandleInternetStatus(platform::net::HINTERNET handle, std::uint32_t status,
                              const std::shared_ptr<std::string> &information);
    void OnConnectionStatus(RequestID id, ConnectionStatus::Value status);
    void Activate(Record &record);
    void DispatchRequest(Record &record);
    void ReadBody(Record &record);
    // False when the chunk ended the request.
    bool ProcessReceivedData(Record &record);
    void QueryResponseHeaders(Record &record, ResponseHeaders &headers);
    void RememberLastModified(const Bstrlib::BString &url, const Bstrlib::BString &value);
    void EndRequest(Record &record);
    // Reports Failed and ends the request.
    void Fail(Record &record);
    void CloseHandles(Record &record);
    void Report(Record &record);
    void ActivateNextWaiting(const Record &ended);
    // Running requests that hold the address's server, but for the one named.
    int Holding(const lodrin::WebURL &url, const Record *except) const;
    void OnSlotHoldPassed(RequestID id);
    void Remove(RequestID id);
    Record *Find(RequestID id);
    Record *FindByHandle(platform::net::HINTERNET handle);

    template <class Make>
    void Trace(int level, Make &&make)
    {
        if (m_log && m_log->IsEnabled(level))
            Write(level, make());
    }
    void Write(int level, const std::u16string &text);

    RequestID m_nextId = 1;
    std::list<std::unique_ptr<Record>> m_requests;
    std::list<std::pair<Bstrlib::BString, Bstrlib::BString>> m_lastModified;
    ConnectionManager m_connectionManager;
    std::int32_t m_limit = 1;
    std::chrono::milliseconds m_slotHold = kSlotHold;
    DelayedCalls m_slotHolds;
    boost::intrusive_ptr<Log::IScopedLog> m_log;
    std::uint32_t m_dispatchId = 0;
};

} // namespace Trelin::Services::HTTP
