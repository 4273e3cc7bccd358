#pragma once
// The request engine under the system's HTTP clients. For each request it obtains
// a data connection, opens the platform's HTTP interface on it (with or without
// the connection's proxy), sends the request, reads the response as it arrives,
// inflates the encodings its policy names into the caller's stream and reports
// each step to the caller's callbacks. Requests to one server beyond the policy's
// limit wait in submission order. A request that could not reach its server is
// sent once more on another path when the connection manager offers one, under
// the same id. The Last-Modified value of every response is remembered, so a
// later request can ask only for a change.
//
// Everything runs on the UI thread: the platform's reports are copied and posted
// to the UI dispatcher under the engine's own dispatch id, cancelled when the
// engine goes or is detached. Callers keep what their callbacks use alive until a
// final status was reported or they ended the request.
//
// Detach ends the engine's use of its dispatcher while that is still alive (its
// owner ends): its requests end without a report and nothing it made posts to the
// dispatcher or cancels there any more, so an engine that lives on afterwards
// touches nothing of it. A detached engine takes no requests. A callback may end
// its own request, end them all or detach the engine: the record whose callback
// runs is kept until that callback returns. It must not destroy the engine.
#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <ostream>
#include <string>
#include <utility>

#include <boost/intrusive_ptr.hpp>

#include "foundation/IScopedLog.h"
#include "platform/net/InternetTypes.h"
#include "services/common/DelayedCalls.h"
#include "services/http/ConnectionManager.h"
#include "services/http/HttpRequest.h"
#include "services/http/HttpStatus.h"
#include "services/http/RequestPolicy.h"
#include "services/http/ResponseHeaders.h"

class CThreadDispatcher;

namespace Trelin::Services::HTTP {

class RequestEngine {
public:
    // The status in the policy's numbers, then the status's data: for a redirect the
    // new address as UTF-16 units (length: their number), for connecting, connected
    // and sending the platform's information (length: bytes), else empty.
    using ReportCallback = std::function<void(RequestID, std::int32_t, const std::shared_ptr<const std::string> &,
                                              std::uint32_t)>;
    using HeadersCallback = std::function<void(RequestID, const ResponseHeaders &)>;

    static constexpr std::size_t kLastModifiedLimit = 10000;

    // connections: null for a connection manager of the engine's own.
    explicit RequestEngine(RequestPolicy policy, IConnectionManager *connections = nullptr);
    ~RequestEngine();
    RequestEngine(const RequestEngine &) = delete;
    RequestEngine &operator=(const RequestEngine &) = delete;

    // Queues a copy of the request and returns its id at once. No body stream asks
    // for the headers only. receiveTimeoutMs -1: the platform's own. 0 (no request,
    // no report) once detached.
    RequestID Submit(const HttpRequest &request, ReportCallback report, HeadersCallback headers,
                     std::shared_ptr<std::ostream> body, std::int32_t receiveTimeoutMs = -1);
    // Ends a request that has not ended yet, without a report; the next waiting
    // request to its server starts.
    void End(RequestID id);
    void EndAll();
    // UI thread, while the dispatcher the engine was made with is alive.
    void Detach();

    std::int32_t GetStatus(RequestID id) const;
    std::size_t GetRequestCount() const noexcept { return m_requests.size(); }
    const Bstrlib::BString *FindLastModified(const Bstrlib::BString &url) const;
    // Its own connection manager; null when it was given one, or once detached.
    ConnectionManager *GetConnectionManager() noexcept { return m_ownConnections.get(); }
    void SetLog(boost::intrusive_ptr<Log::IScopedLog> log) { m_log = std::move(log); }
    // For requests activated from now on.
    void SetSlotHold(std::chrono::milliseconds hold) { m_policy.slotHold = hold; }

    // The port a request to the address goes to.
    static std::uint16_t PortOf(const lodrin::WebURL &url);
    // A request's address as logs may show it: no user information, no query.
    static Bstrlib::BString AddressForLog(const lodrin::WebURL &url);

    // A report of the platform, posted to the UI thread by EngineRoutes.
    void HandleInternetStatus(platform::net::HINTERNET handle, std::uint32_t status,
                              const std::shared_ptr<const std::string> &information);

private:
    struct Record;

    void OnConnectionStatus(RequestID id, ConnectionStatus::Value status);
    void Activate(Record &record);
    void OpenSession(Record &record);
    void DispatchRequest(Record &record);
    void AddRequestHeaders(Record &record);
    void Send(Record &record);
    void HandleCompletion(Record &record, const platform::net::InternetAsyncResult &result);
    bool TryAlternatePath(Record &record);
    void ReceiveHeadersOnly(Record &record);
    void StartBody(Record &record);
    void ReadBody(Record &record);
    // The request's own read size, else the policy's.
    std::uint32_t ReadSize(const Record &record) const;
    // False when the chunk ended the request.
    bool ProcessChunk(Record &record);
    void ReadResponseHeaders(Record &record, ResponseHeaders &headers);
    void RememberLastModified(const Bstrlib::BString &url, const Bstrlib::BString &value);
    // Sets and reports a step that is not final; false when the callback ended the request.
    bool Step(Record &record, RequestPhase phase, const std::shared_ptr<const std::string> &data = nullptr,
              std::uint32_t length = 0);
    // False when the headers callback ended the request.
    bool GiveHeaders(Record &record, const ResponseHeaders &headers);
    void Complete(Record &record);
    void Fail(Record &record);
    // Reports the final status, then removes the request and starts the next waiting one.
    void Finish(Record &record);
    void CloseHandles(Record &record);
    void ActivateNextWaiting(const Record &ended);
    bool SameServer(const lodrin::WebURL &a, const lodrin::WebURL &b) const;
    // Running requests that hold the address's server, but for the one named.
    int Holding(const lodrin::WebURL &url, const Record *except) const;
    void OnSlotHoldPassed(RequestID id);
    void Remove(const Record &record);
    // Destroys a record, or keeps it until the outermost callback returns while one runs.
    void Drop(std::unique_ptr<Record> record);
    // Runs one of the caller's callbacks.
    template <class Call>
    void CallBack(Call &&call);
    Record *Find(RequestID id);
    bool IsLive(RequestID id, const Record *record);
    Record *FindByHandle(platform::net::HINTERNET handle);

    template <class Make>
    void Trace(int level, Make &&make)
    {
        if (m_log && m_log->IsEnabled(level))
            Write(level, make());
    }
    void Write(int level, const std::u16string &text);

    RequestPolicy m_policy;
    // Empty once detached, as are the connections and the slot holds, which post to it.
    DispatcherHandle m_dispatcher;
    bool m_detached = false;
    int m_callbackDepth = 0;
    std::list<std::unique_ptr<Record>> m_retired;
    std::unique_ptr<ConnectionManager> m_ownConnections;
    IConnectionManager *m_connections = nullptr;
    RequestID m_nextId = 1;
    std::list<std::unique_ptr<Record>> m_requests;
    std::list<std::pair<Bstrlib::BString, Bstrlib::BString>> m_lastModified;
    std::unique_ptr<DelayedCalls> m_slotHolds;
    boost::intrusive_ptr<Log::IScopedLog> m_log;
    std::uint32_t m_dispatchId = 0;
    std::uintptr_t m_routeKey = 0;
};

} // namespace Trelin::Services::HTTP
