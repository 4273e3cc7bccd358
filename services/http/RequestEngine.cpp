/*
 * Runs HTTP requests over asynchronous platform calls and limits how many hold one server at a
 * time. Submit lists a record and starts it or leaves it waiting; a started one asks for a data
 * connection, whose reports lead to opening the session and sending. Platform reports then drive
 * the headers and the body reads until the request completes or fails, and Finish reports that,
 * starts a waiting request for the same server and removes the record. Callbacks may re-enter the
 * engine, so code that goes on with a record after one first checks that it is still listed.
 */
#include "services/http/RequestEngine.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "foundation/CThreadDispatcher.h"
#include "platform/net/Internet.h"
#include "platform/text/Utf.h"
#include "services/common/LogLine.h"
#include "services/http/BodyReader.h"
#include "services/http/EngineRoutes.h"
#include "services/http/ResponseHeaderQuery.h"

namespace Trelin::Services::HTTP {
namespace {

namespace net = platform::net;
using Bstrlib::BString;

constexpr std::uint32_t kNoCacheWrite = 0x04000000;
constexpr std::uint32_t kNoUi = 0x00000200;
constexpr std::uint32_t kNoCookies = 0x00080000;
constexpr const char16_t *kDefaultAgent = u"Qxv HTTP Service";

// Named apart from the like helpers of other services: unity batches share file-local names.
std::u16string EngineLogText(const BString &text)
{
    return std::u16string(text.view());
}

std::u16string EngineLogNumber(long long value)
{
    return LogLine::Number(value);
}

// A header value never carries a line end into the request.
BString HeaderValue(const BString &value)
{
    // Without this a value "a\r\nX: b" would add a header line of its own; here it becomes "aX:
    // b".
    BString clean = value;
    clean.findreplace(u"\r", u"");
    clean.findreplace(u"\n", u"");
    return clean;
}

// Completed and Failed are set just before Finish reports them; Ended marks a request stopped by
// End, EndAll or Detach, which send no report.
bool IsFinal(RequestPhase phase)
{
    return phase == RequestPhase::Completed || phase == RequestPhase::Failed || phase == RequestPhase::Ended;
}

} // namespace

// One request, from Submit until it is dropped. The handles are plain values that nothing closes
// on destruction, so each path that drops a record calls CloseHandles first.
struct RequestEngine::Record {
    RequestID id = 0;
    boost::intrusive_ptr<IConnection> connection;
    // Disconnects when the record is destroyed, so the old connection's reports then no longer
    // reach a successor that runs under the same id (TryAlternatePath).
    boost::signals2::scoped_connection connectionLink;
    RequestPhase phase = RequestPhase::Waiting;
    // In milliseconds; -1 leaves the platform's own receive timeout in force.
    std::int32_t receiveTimeout = -1;
    HttpRequest request;
    // Kept in the record, not in a local, so the bytes stay in place while an asynchronous send
    // runs and can be sent again after a certificate request.
    std::string bodyBytes;
    ReportCallback report;
    HeadersCallback headers;
    // Null asks for the headers only: the request then completes without reading a body.
    std::shared_ptr<std::ostream> body;
    net::HINTERNET internet = nullptr;
    net::HINTERNET connect = nullptr;
    net::HINTERNET requestHandle = nullptr;
    net::InternetBuffers read;
    // What a read brought: a piece as the transfer received it, handed over
    // whole (the string's storage goes back to the transfer for a later piece).
    std::string readPiece;
    BodyReader reader;
    // Set while the final status is reported: nothing ends it twice.
    bool ending = false;
    // Each request takes at most one other path after a failed connection.
    bool alternateTried = false;
    // Counts against its server's limit: from its activation until it ends or its slot hold passed.
    bool holdsServer = false;
    // Lets OnSlotHoldPassed tell a timer of an earlier activation under the same id from this
    // one's.
    std::chrono::steady_clock::time_point activated;
};

// A connection manager passed in is borrowed and must last until Detach; with null the engine
// makes and owns one. The constructing thread needs a current CThreadDispatcher, because reports
// come back through its handle.
RequestEngine::RequestEngine(RequestPolicy policy, IConnectionManager *connections)
    : m_policy(std::move(policy)), m_dispatcher(CThreadDispatcher::Current()->GetHandle()),
      m_ownConnections(connections ? nullptr : std::make_unique<ConnectionManager>()),
      m_connections(connections ? connections : m_ownConnections.get()), m_slotHolds(std::make_unique<DelayedCalls>())
{
    m_dispatchId = m_dispatcher.NewDispatchId();
    m_routeKey = EngineRoutes::Add(this, m_dispatcher, m_dispatchId);
}

RequestEngine::~RequestEngine()
{
    Detach();
}

// Ends every request without a report; a second call does nothing. Calls still waiting in the
// dispatcher are cancelled last, after everything that could post more has been stopped.
void RequestEngine::Detach()
{
    if (m_detached)
        return;
    m_detached = true;
    // No report of the platform is posted for the engine from here on.
    EngineRoutes::Remove(m_routeKey);
    while (!m_requests.empty()) {
        // Taken off the list before its handles are closed, so a lookup no longer finds it. If
        // Detach runs inside a callback, Drop keeps the record alive until that callback returns.
        std::unique_ptr<Record> record = std::move(m_requests.front());
        m_requests.pop_front();
        record->phase = RequestPhase::Ended;
        CloseHandles(*record);
        Drop(std::move(record));
    }
    // Both post to the dispatcher and cancel there as they end.
    m_slotHolds.reset();
    m_ownConnections.reset();
    m_connections = nullptr;
    // Nothing when the dispatcher has gone since.
    m_dispatcher.CancelAll(m_dispatchId);
    m_dispatcher = DispatcherHandle();
}

// Runs a caller's function with the nesting counted; Depth's destructor takes the count back even
// when the function throws. For a report that triggers another report the depth goes 1, 2, 1, 0,
// and the retired records are freed only at 0.
template <class Call>
void RequestEngine::CallBack(Call &&call)
{
    struct Depth {
        RequestEngine &engine;
        explicit Depth(RequestEngine &e) : engine(e) { ++engine.m_callbackDepth; }
        ~Depth()
        {
            if (--engine.m_callbackDepth == 0)
                engine.m_retired.clear();
        }
    } depth(*this);
    call();
}

// Inside a callback the record may own the very function that is running, and callers further up
// may still refer to it, so it is parked in m_retired. Outside one, the unique_ptr frees it as
// this returns.
void RequestEngine::Drop(std::unique_ptr<Record> record)
{
    if (m_callbackDepth > 0)
        m_retired.push_back(std::move(record));
}

void RequestEngine::Write(int level, const std::u16string &text)
{
    LogLine::Write(m_log, level, text);
}

// The port that is really connected to: https with a reading of 80 gives 443, https with 8443
// stays 8443.
std::uint16_t RequestEngine::PortOf(const lodrin::WebURL &url)
{
    const int port = url.GetPort();
    // An https address without a port of its own reads as port 80.
    if (url.GetType() == lodrin::URLType::Https && port == net::INTERNET_DEFAULT_HTTP_PORT)
        return net::INTERNET_DEFAULT_HTTPS_PORT;
    return static_cast<std::uint16_t>(port);
}

BString RequestEngine::AddressForLog(const lodrin::WebURL &url)
{
    BString text(url.GetType() == lodrin::URLType::Https ? u"https://" : u"http://");
    text += url.GetServer();
    if (url.GetPort() != 0 && url.GetPort() != 80) {
        BString port;
        port.format(u":%d", url.GetPort());
        text += port;
    }
    BString path = url.GetPath();
    const int query = path.find(u'?');
    if (query >= 0)
        path = path.substr(0, query);
    text += path;
    return text;
}

bool RequestEngine::SameServer(const lodrin::WebURL &a, const lodrin::WebURL &b) const
{
    if (!a.GetServer().caselessEqual(b.GetServer()))
        return false;
    return m_policy.serverByConnectPort ? PortOf(a) == PortOf(b) : a.GetPort() == b.GetPort();
}

RequestEngine::Record *RequestEngine::Find(RequestID id)
{
    for (auto &record : m_requests) {
        if (record->id == id)
            return record.get();
    }
    return nullptr;
}

// Tells whether a record outlived a callback. The pointer is compared as well as the id, since
// another path puts a new record under the old id; record is read only after the list has
// confirmed it, so a freed one is not touched.
bool RequestEngine::IsLive(RequestID id, const Record *record)
{
    return Find(id) == record && record->phase != RequestPhase::Ended;
}

// A report may name the session, the connection or the request handle. Null is refused first,
// because handles not yet opened are null and would match.
RequestEngine::Record *RequestEngine::FindByHandle(net::HINTERNET handle)
{
    if (!handle)
        return nullptr;
    for (auto &record : m_requests) {
        if (record->internet == handle || record->connect == handle || record->requestHandle == handle)
            return record.get();
    }
    return nullptr;
}

// An id that is not listed reads as Ended, so a request that has finished and been removed does
// too, whether it completed or failed.
std::int32_t RequestEngine::GetStatus(RequestID id) const
{
    for (const auto &record : m_requests) {
        if (record->id == id)
            return m_policy.Number(record->phase);
    }
    return m_policy.Number(RequestPhase::Ended);
}

// The address must match exactly. The pointer leads into m_lastModified, so use it before the next
// RememberLastModified.
const BString *RequestEngine::FindLastModified(const BString &url) const
{
    for (const auto &[address, value] : m_lastModified) {
        if (address == url)
            return &value;
    }
    return nullptr;
}

// The phase is set before the report, so a callback that asks GetStatus gets the new one. The
// callback may end the request or detach the engine: on false the record must not be used again.
bool RequestEngine::Step(Record &record, RequestPhase phase, const std::shared_ptr<const std::string> &data,
                         std::uint32_t length)
{
    const RequestID id = record.id;
    record.phase = phase;
    if (record.report)
        CallBack([&] { record.report(id, m_policy.Number(phase), data, length); });
    return IsLive(id, &record);
}

// Needs record.headers to be set, which both callers check. As with Step, false means that the
// record is gone or ended.
bool RequestEngine::GiveHeaders(Record &record, const ResponseHeaders &headers)
{
    const RequestID id = record.id;
    CallBack([&] { record.headers(id, headers); });
    return IsLive(id, &record);
}

// Returns the new id, or 0 once detached. The count is taken before the new record is listed: with
// a limit of 2, a request starts at once when 1 other holds the server and waits when 2 do.
RequestID RequestEngine::Submit(const HttpRequest &request, ReportCallback report, HeadersCallback headers,
                                std::shared_ptr<std::ostream> body, std::int32_t receiveTimeoutMs)
{
    if (m_detached)
        return 0;
    Trace(0, [] { return std::u16string(u"Submitrequest start"); });
    const int running = Holding(request.url, nullptr);
    Trace(0, [&] { return u"existingConnectionCount == " + EngineLogNumber(running); });

    auto record = std::make_unique<Record>();
    record->id = m_nextId++;
    record->receiveTimeout = receiveTimeoutMs;
    record->request = request;
    record->report = std::move(report);
    record->headers = std::move(headers);
    record->body = std::move(body);
    Trace(0, [&] { return u"request id " + EngineLogNumber(static_cast<long long>(record->id)) + u" for " +
                          EngineLogText(AddressForLog(request.url)); });
    Trace(0, [&] { return u"simultaneous connection limit " + EngineLogNumber(m_policy.limit); });
    Record &added = *record;
    // Listed before Activate, because connection and platform reports find their record through
    // this list. The records are held by pointer, so the reference stays good as the list grows.
    m_requests.push_back(std::move(record));
    if (running < m_policy.limit) {
        Trace(0, [] { return std::u16string(u"pushing connection immediately"); });
        Activate(added);
    } else {
        Trace(0, [] { return std::u16string(u"prewaiting"); });
        added.phase = RequestPhase::Waiting;
    }
    return added.id;
}

void RequestEngine::Activate(Record &record)
{
    // Set before the connection is asked for: a Connected report is acted on only in this phase.
    record.phase = RequestPhase::Connecting;
    record.holdsServer = true;
    record.activated = std::chrono::steady_clock::now();
    const RequestID id = record.id;
    // Timer and status handler capture the id, not the record, since either may run after the
    // record has gone. Without a positive slotHold no timer is set and the server is held until
    // the request ends.
    if (m_policy.slotHold.count() > 0)
        m_slotHolds->After(m_policy.slotHold, [this, id] { OnSlotHoldPassed(id); });
    record.connection = m_connections->Connect();
    record.connectionLink =
        record.connection->ConnectStatusHandler([this, id](ConnectionStatus::Value status) { OnConnectionStatus(id, status); });
}

// Moves a request along as its data connection changes. Reports for an unknown id, for a finished
// request or during the final report are ignored, and so is Connected once the request is past
// Connecting.
void RequestEngine::OnConnectionStatus(RequestID id, ConnectionStatus::Value status)
{
    Trace(0, [&] { return u"ConnectionStatusCallback for " + EngineLogNumber(static_cast<long long>(id)) + u" status is " +
                          EngineLogNumber(status); });
    Record *found = Find(id);
    if (!found)
        return;
    Record &record = *found;
    Trace(0, [] { return std::u16string(u"Found id"); });
    if (record.ending || IsFinal(record.phase))
        return;

    if (status == ConnectionStatus::Connected && record.phase == RequestPhase::Connecting) {
        OpenSession(record);
        return;
    }
    if (status == ConnectionStatus::Connecting) {
        Trace(0, [] { return std::u16string(u"status is connecting, so waiting"); });
        // Handles opened over the earlier data connection are of no use on a new one. Closing them
        // also rewinds the body, so the next Connected starts the request from the beginning.
        CloseHandles(record);
        Step(record, RequestPhase::Connecting);
        return;
    }
    if (status == ConnectionStatus::Disconnected || status == ConnectionStatus::Failed) {
        Trace(0, [] { return std::u16string(u"disconnected, so returning error"); });
        Fail(record);
    }
}

void RequestEngine::OpenSession(Record &record)
{
    if (record.internet) {
        net::InternetCloseHandle(record.internet);
        record.internet = nullptr;
    }
    const BString agent = record.request.userAgent.length() == 0 ? BString(kDefaultAgent) : record.request.userAgent;
    const std::optional<BString> proxy = record.connection->GetProxy();
    record.internet = proxy ? net::InternetOpen(agent.view(), net::INTERNET_OPEN_TYPE_PROXY, proxy->view(), u"",
                                                net::INTERNET_FLAG_ASYNC)
                            : net::InternetOpen(agent.view(), net::INTERNET_OPEN_TYPE_DIRECT, u"", u"",
                                                net::INTERNET_FLAG_ASYNC);
    if (!record.internet) {
        Trace(0, [] { return std::u16string(u"unable to create wininet handle"); });
        Fail(record);
        return;
    }
    // Set before anything is opened under the session, because in WinInet those handles inherit
    // the callback. The route key passed with them as context leads a report back to this engine.
    net::InternetSetStatusCallback(record.internet, &EngineRoutes::OnPlatformStatus);
    DispatchRequest(record);
}

void RequestEngine::DispatchRequest(Record &record)
{
    Trace(0, [] { return std::u16string(u"dispatching request"); });
    const lodrin::WebURL &url = record.request.url;
    if (!record.connect) {
        record.connect = net::InternetConnect(record.internet, url.GetServer().view(), PortOf(url),
                                              url.GetUsername().view(), url.GetPassword().view(),
                                              net::INTERNET_SERVICE_HTTP, 0, m_routeKey);
        if (!record.connect) {
            Trace(0, [] { return std::u16string(u"unable to create connection handle"); });
            Fail(record);
            return;
        }
    }
    const char16_t *verb = record.request.verb == HttpVerb::Post   ? u"POST"
                           : record.request.verb == HttpVerb::Head ? u"HEAD"
                                                                   : u"GET";
    std::uint32_t flags = kNoCacheWrite | kNoUi;
    if (!record.request.allowCookies)
        flags |= kNoCookies;
    // Certificates are checked in full: no name or date error is let pass.
    if (url.GetType() == lodrin::URLType::Https)
        flags |= net::INTERNET_FLAG_SECURE;
    if (record.request.keepConnection)
        flags |= net::INTERNET_FLAG_KEEP_CONNECTION;
    record.requestHandle = net::HttpOpenRequest(record.connect, verb, url.GetPath().view(), u"",
                                                record.request.referrer.view(), nullptr, flags, m_routeKey);
    // On either failure Fail closes whatever was opened so far, the session included.
    if (!record.requestHandle || !net::SetTransferLimits(record.requestHandle, record.request.limits)) {
        Fail(record);
        return;
    }
    if (record.receiveTimeout != -1)
        net::InternetSetOption(record.requestHandle, net::INTERNET_OPTION_RECEIVE_TIMEOUT,
                               static_cast<std::uint32_t>(record.receiveTimeout));
    AddRequestHeaders(record);
    const BString &text = record.request.body;
    // A body of "é" goes out as the bytes C3 A9 with utf8Body and as E9 00 without it: two bytes
    // for each UTF-16 unit, hence the length times 2.
    if (m_policy.utf8Body)
        record.bodyBytes = platform::text::ToUtf8(text.view());
    else
        record.bodyBytes.assign(reinterpret_cast<const char *>(text.view().data()), text.length() * 2);
    Trace(0, [] { return std::u16string(u"sending httprequest"); });
    Send(record);
}

void RequestEngine::AddRequestHeaders(Record &record)
{
    // A line replaces one of the same name or is added when there is none. The engine's own lines
    // come after the caller's, so they win over an extra header of the same name.
    constexpr std::uint32_t kAddReplace = net::HTTP_ADDREQ_FLAG_ADD | net::HTTP_ADDREQ_FLAG_REPLACE;
    auto add = [&](const BString &line) { net::HttpAddRequestHeaders(record.requestHandle, line.view(), kAddReplace); };
    // Only the caller's own lines; the platform refuses those the transfer alone
    // may set (Content-Length counts the bytes actually sent).
    for (const BString &line : record.request.extraHeaders)
        add(line);
    const HttpRequest &request = record.request;
    if (request.ifModifiedSince.length() != 0) {
        add(u"If-Modified-Since: " + HeaderValue(request.ifModifiedSince) + u"\r\n");
    } else if (request.onlyIfModified) {
        if (const BString *value = FindLastModified(request.url.ToString()))
            add(u"If-Modified-Since: " + HeaderValue(*value) + u"\r\n");
    }
    // rangeStart 100 and rangeEnd 199 give "bytes=100-199", 100 bytes since both ends count.
    // If-Range has the server send the part only while the resource still matches that value, and
    // the whole otherwise.
    if (request.useRange && request.ifRange.length() != 0) {
        BString range;
        if (request.rangeEnd != 0)
            range.format(u"Range: bytes=%d-%d\r\n", request.rangeStart, request.rangeEnd);
        else
            range.format(u"Range: bytes=%d-\r\n", request.rangeStart);
        add(range);
        add(u"If-Range: " + HeaderValue(request.ifRange) + u"\r\n");
    }
    if (!m_policy.acceptEncoding.empty())
        add(BString(u"Accept-Encoding: " + m_policy.acceptEncoding + u"\r\n"));
}

void RequestEngine::Send(Record &record)
{
    const bool sent = net::HttpSendRequest(record.requestHandle, u"",
                                           record.bodyBytes.empty() ? nullptr : record.bodyBytes.data(),
                                           static_cast<std::uint32_t>(record.bodyBytes.size()));
    // ERROR_IO_PENDING is the normal answer of an asynchronous send. Nothing more happens here
    // then: the request goes on when INTERNET_STATUS_REQUEST_COMPLETE arrives.
    if (!sent && net::GetLastError() != net::ERROR_IO_PENDING) {
        Trace(0, [] { return std::u16string(u"unable to send http request, failing"); });
        Fail(record);
    }
}

// Turns one platform report into a step of the request it belongs to. information may be empty but
// must not be null.
void RequestEngine::HandleInternetStatus(net::HINTERNET handle, std::uint32_t status,
                                         const std::shared_ptr<const std::string> &information)
{
    Trace(0, [&] { return u"Threadsafe internet status callback hInternet " +
                          EngineLogNumber(static_cast<long long>(reinterpret_cast<std::intptr_t>(handle))) +
                          u" dwInternetStatus " + EngineLogNumber(status); });
    Record *found = FindByHandle(handle);
    // A late report about a handle closed meanwhile ends here, as CloseHandles has cleared it from
    // the record.
    if (!found) {
        Trace(0, [] { return std::u16string(u"unable to match to request"); });
        return;
    }
    Record &record = *found;
    Trace(0, [&] { return u"requestid is " + EngineLogNumber(static_cast<long long>(record.id)); });
    Trace(0, [&] { return u"path is " + EngineLogText(AddressForLog(record.request.url)); });
    if (record.phase == RequestPhase::Ended || record.ending)
        return;

    const auto size = static_cast<std::uint32_t>(information->size());
    switch (status) {
    case net::INTERNET_STATUS_CONNECTING_TO_SERVER:
        Step(record, RequestPhase::ConnectingToServer, information, size);
        return;
    case net::INTERNET_STATUS_CONNECTED_TO_SERVER:
        Step(record, RequestPhase::ConnectedToServer, information, size);
        return;
    case net::INTERNET_STATUS_SENDING_REQUEST:
        Step(record, RequestPhase::SendingRequest, information, size);
        return;
    case net::INTERNET_STATUS_REDIRECT: {
        if (!m_policy.reportsRedirects)
            return;
        // The new address as UTF-16 text, without its terminator.
        std::size_t units = information->size() / 2;
        // The text "a" with its terminator is the bytes 61 00 00 00: units starts at 2, the last
        // pair is zero, and 1 unit (2 bytes) stays. The length reported is in units here, while
        // the other steps give bytes.
        while (units > 0 && (*information)[2 * units - 2] == 0 && (*information)[2 * units - 1] == 0)
            --units;
        auto location = std::make_shared<const std::string>(information->substr(0, 2 * units));
        Step(record, RequestPhase::Redirected, location, static_cast<std::uint32_t>(units));
        return;
    }
    // The engine clears the handles it closes itself, so their closing reports match no record;
    // one that does match a running request fails it.
    case net::INTERNET_STATUS_CONNECTION_CLOSED:
    case net::INTERNET_STATUS_HANDLE_CLOSING:
        Trace(0, [] { return std::u16string(u"closing or closed"); });
        Trace(0, [] { return std::u16string(u"connection reset"); });
        Fail(record);
        return;
    case net::INTERNET_STATUS_REQUEST_COMPLETE:
        break;
    default:
        return;
    }
    net::InternetAsyncResult result;
    // Copied out, because the string's bytes need not be aligned for the struct. A shorter report
    // leaves result as it was constructed.
    if (information->size() >= sizeof result)
        std::memcpy(&result, information->data(), sizeof result);
    HandleCompletion(record, result);
}

void RequestEngine::HandleCompletion(Record &record, const net::InternetAsyncResult &result)
{
    if (result.error != 0) {
        Trace(0, [&] { return u"async_result error " + EngineLogNumber(result.error); });
        // When another path is taken the record has been replaced and may be freed, so nothing
        // here may use it again.
        if (result.error == net::ERROR_INTERNET_CANNOT_CONNECT && TryAlternatePath(record))
            return;
        if (result.error == net::ERROR_INTERNET_CLIENT_AUTH_CERT_NEEDED && m_policy.answersCertificateRequest) {
            net::InternetSetOption(record.requestHandle, net::INTERNET_OPTION_SECURITY_SELECT_CLIENT_CERT, 0);
            Send(record);
            return;
        }
        // An untrusted certificate (ERROR_INTERNET_INVALID_CA) fails like any other error.
        Fail(record);
        return;
    }
    if (!record.body) {
        ReceiveHeadersOnly(record);
        return;
    }
    // The same kind of completion ends the send and each pending read, and the phase tells them
    // apart: before Receiving the headers have just arrived, at Receiving a read has brought a
    // piece.
    if (record.phase != RequestPhase::Receiving)
        StartBody(record);
    else if (ProcessChunk(record))
        ReadBody(record);
}

// Submits a request that could not connect a second time under its old id, so its owner sees no
// failure. On true the old record is gone and the caller must return at once.
bool RequestEngine::TryAlternatePath(Record &record)
{
    if (record.alternateTried || !record.connection || m_connections->TryAlternatePath(record.connection.get()) != 1)
        return false;
    Trace(0, [] { return std::u16string(u"attemping alternate path"); });
    CloseHandles(record);
    // The same id again, in a new record that takes no third path.
    const RequestID id = record.id;
    // Copied or moved out first, since Remove may free the record and all it holds.
    const HttpRequest request = record.request;
    ReportCallback report = std::move(record.report);
    HeadersCallback headers = std::move(record.headers);
    std::shared_ptr<std::ostream> body = record.body;
    const std::int32_t timeout =
        m_policy.alternatePathTimeoutMs != -1 ? m_policy.alternatePathTimeoutMs : record.receiveTimeout;
    // Removed before Submit, so its own hold on the server does not make its successor wait.
    Remove(record);
    const RequestID saved = m_nextId;
    // Submit takes its number from m_nextId. For id 5 with 9 as the next number, it is set to 5,
    // Submit leaves it at 6, and 9 is put back so that 6 to 8 are not given out again.
    m_nextId = id;
    Submit(request, std::move(report), std::move(headers), std::move(body), timeout);
    m_nextId = saved;
    if (Record *again = Find(id))
        again->alternateTried = true;
    return true;
}

// Completes whatever the status code is; judging that is left to the owner.
void RequestEngine::ReceiveHeadersOnly(Record &record)
{
    if (record.headers) {
        ResponseHeaders headers;
        ReadResponseHeaders(record, headers);
        if (!GiveHeaders(record, headers))
            return;
    }
    Trace(0, [] { return std::u16string(u"status::completed for headeronly"); });
    net::InternetCloseHandle(record.requestHandle);
    record.requestHandle = nullptr;
    Complete(record);
}

void RequestEngine::StartBody(Record &record)
{
    // Each of the two callbacks here may end the request, hence a return after either before the
    // record is used further.
    if (!Step(record, RequestPhase::Receiving))
        return;
    ResponseHeaders headers;
    ReadResponseHeaders(record, headers);
    if (record.headers && !GiveHeaders(record, headers))
        return;
    if (headers.lastModified)
        RememberLastModified(record.request.url.ToString(), *headers.lastModified);
    const bool inflate = m_policy.Inflates(headers.contentEncoding);
    if (inflate)
        Trace(0, [&] { return u"Content Encoding : " + EngineLogText(*headers.contentEncoding); });
    if (!record.reader.Start(inflate)) {
        Fail(record);
        return;
    }
    record.read.structSize = 40;
    // Points into the record itself, which stays at one address while the list changes, so a
    // pending read can fill it.
    record.read.piece = &record.readPiece;
    // Goes in as the number of bytes asked for and comes back as the number brought; ProcessChunk
    // sets it again for each read.
    record.read.bufferLength = ReadSize(record);
    ReadBody(record);
}

std::uint32_t RequestEngine::ReadSize(const Record &record) const
{
    return record.request.readSize != 0 ? record.request.readSize : m_policy.readSize;
}

// Loops while reads finish at once, so a fast body does not deepen the stack. A pending read
// leaves the loop; its completion report has HandleCompletion process the piece and call this
// again.
void RequestEngine::ReadBody(Record &record)
{
    for (;;) {
        if (net::InternetReadFileEx(record.requestHandle, &record.read, net::IRF_ASYNC, 1)) {
            if (!ProcessChunk(record))
                return;
            continue;
        }
        if (net::GetLastError() != net::ERROR_IO_PENDING)
            Fail(record);
        return;
    }
}

// Handles what one read brought: passes the bytes through the reader into the body stream, or ends
// the request when there are none. True asks for another read; on false the request has ended and
// the record may be freed.
bool RequestEngine::ProcessChunk(Record &record)
{
    const std::uint32_t length = record.read.bufferLength;
    record.read.bufferLength = ReadSize(record);
    if (length == 0) {
        // A compressed body that stops before its end was cut.
        const bool whole = record.reader.Finish();
        // Flushed before the state is tested, so that a write error which shows only now still
        // fails the request.
        record.body->flush();
        if (!whole || !*record.body) {
            Fail(record);
            return false;
        }
        Trace(0, [] { return std::u16string(u"status::completed"); });
        // Needed before Complete: Finish calls CloseHandles, which rewinds a stream that the
        // record still holds, and that would empty the finished body its owner is about to use.
        record.body.reset();
        net::InternetCloseHandle(record.requestHandle);
        record.requestHandle = nullptr;
        Complete(record);
        return false;
    }
    // A body the stream refuses (past a memory limit, a file that cannot take it)
    // is a failed request, not a completed one.
    if (!record.reader.Feed(record.readPiece.data(), length, *record.body)) {
        Fail(record);
        return false;
    }
    return true;
}

void RequestEngine::ReadResponseHeaders(Record &record, ResponseHeaders &headers)
{
    QueryResponseHeaders(record.requestHandle, headers);
    Trace(0, [&] { return u"Status code: " + EngineLogNumber(headers.statusCode); });
}

// An address already known moves to the front with its new value. When the list has outgrown its
// limit the entry at the back, the one stored longest ago, makes room.
void RequestEngine::RememberLastModified(const BString &url, const BString &value)
{
    const auto same = std::find_if(m_lastModified.begin(), m_lastModified.end(),
                                   [&](const auto &entry) { return entry.first == url; });
    if (same != m_lastModified.end())
        m_lastModified.erase(same);
    if (m_lastModified.size() > kLastModifiedLimit)
        m_lastModified.pop_back();
    m_lastModified.emplace_front(url, value);
}

void RequestEngine::Complete(Record &record)
{
    record.phase = RequestPhase::Completed;
    Finish(record);
}

// Finish removes the record, so after this, as after Complete, callers return without using it.
void RequestEngine::Fail(Record &record)
{
    record.phase = RequestPhase::Failed;
    Finish(record);
}

// The common end of completed and failed requests. While ending is set, End and EndAll pass the
// record over and further reports are ignored, so a callback cannot end it a second time.
void RequestEngine::Finish(Record &record)
{
    const RequestID id = record.id;
    Trace(0, [&] { return u"endrequest+ for " + EngineLogNumber(static_cast<long long>(id)); });
    record.ending = true;
    const bool completed = record.phase == RequestPhase::Completed;
    if (completed)
        Trace(0, [] { return std::u16string(u"dispatching completion"); });
    else
        Trace(2, [] { return std::u16string(u"premature end, dispatching error"); });
    // Reported before the handles are closed and the body rewound, so the callback can still see
    // the stream's state; HttpFileDownloader tests bad() on it to name the cause.
    if (record.report)
        CallBack([&] { record.report(id, m_policy.Number(record.phase), nullptr, 0); });
    Trace(0, [&] { return std::u16string(completed ? u"completed" : u"didnt complete"); });
    // The callback detached the engine (a request in its final report cannot be ended).
    if (Find(id) != &record)
        return;
    if (record.connection)
        m_connections->ReportConnectionResult(record.connection.get(), completed);
    // Done while the record is still listed: its address selects the next request, and it is
    // itself left out of the count.
    ActivateNextWaiting(record);
    record.ending = false;
    CloseHandles(record);
    Remove(record);
}

// Counts the requests that hold the same server; waiting ones and those whose slot hold has passed
// do not count. except leaves out a record that is ending but still listed; null leaves out none.
int RequestEngine::Holding(const lodrin::WebURL &url, const Record *except) const
{
    int count = 0;
    for (const auto &record : m_requests) {
        if (record.get() != except && record->holdsServer && SameServer(record->request.url, url))
            ++count;
    }
    return count;
}

// Takes the server from a slow request without stopping it. With a limit of 1, a waiting request
// then starts beside the slow one: two run, but only the newer holds the server.
void RequestEngine::OnSlotHoldPassed(RequestID id)
{
    Record *record = Find(id);
    // A record that took another path under the same id holds for its own time.
    if (!record || !record->holdsServer || record->ending || IsFinal(record->phase) ||
        std::chrono::steady_clock::now() - record->activated < m_policy.slotHold)
        return;
    Trace(0, [&] { return u"request id " + EngineLogNumber(static_cast<long long>(id)) + u" slow, releasing its server"; });
    record->holdsServer = false;
    ActivateNextWaiting(*record);
}

// Starts at most one waiting request, the first in list order for the same server. The record
// passed in need not have ended: it may be a slow one that has just given up its hold.
void RequestEngine::ActivateNextWaiting(const Record &ended)
{
    const lodrin::WebURL &url = ended.request.url;
    Trace(0, [&] { return u"Activating next request " + EngineLogText(url.GetServer()) + u" " + EngineLogNumber(url.GetPort()); });
    Trace(0, [&] { return u"length of tostring: " + EngineLogNumber(url.ToString().length()); });
    for (auto &record : m_requests) {
        Trace(0, [&] { return u"List entry: " + EngineLogText(record->request.url.GetServer()) + u" " +
                              EngineLogNumber(record->request.url.GetPort()) + u" " +
                              EngineLogText(AddressForLog(record->request.url)) + u" status " +
                              EngineLogNumber(m_policy.Number(record->phase)); });
        if (record.get() != &ended && record->phase == RequestPhase::Waiting &&
            SameServer(record->request.url, url)) {
            // Another may have taken the server while this one was slow.
            if (Holding(url, &ended) >= m_policy.limit)
                return;
            Trace(0, [] { return std::u16string(u"found a matching prewaiting request, activating"); });
            // The loop is left right after this, so it does not go on over a list that the
            // activation may have changed.
            Activate(*record);
            return;
        }
    }
}

// Closes from the inside out, the request before its connection and that before the session.
// Cleared handles are skipped, so calling this again is harmless to them.
void RequestEngine::CloseHandles(Record &record)
{
    for (net::HINTERNET *handle : {&record.requestHandle, &record.connect, &record.internet}) {
        if (*handle) {
            net::InternetCloseHandle(*handle);
            *handle = nullptr;
        }
    }
    // What a failed try wrote is overwritten by the next.
    if (record.phase != RequestPhase::Ended && record.body) {
        // clear comes first, because seekp does nothing on a stream in a failed state. For an
        // Ended request the stream is left alone, as no further try will write to it.
        record.body->clear();
        record.body->seekp(0);
    }
}

// Unlinked from the list before it is freed or parked, so a lookup made from then on does not find
// it. A record not listed is ignored.
void RequestEngine::Remove(const Record &record)
{
    const auto found = std::find_if(m_requests.begin(), m_requests.end(),
                                    [&](const std::unique_ptr<Record> &entry) { return entry.get() == &record; });
    if (found == m_requests.end())
        return;
    std::unique_ptr<Record> removed = std::move(*found);
    m_requests.erase(found);
    Drop(std::move(removed));
}

// Stops a request without a report to its owner; an id that is unknown, finished or in its final
// report is left alone.
void RequestEngine::End(RequestID id)
{
    Record *record = Find(id);
    if (!record || record->ending || IsFinal(record->phase))
        return;
    Trace(0, [] { return std::u16string(u"Found request to cancel, and cancelling it."); });
    // A waiting request held no place at its server, so its end lets no other start. Noted now,
    // because the next line overwrites the phase.
    const bool wasRunning = record->phase != RequestPhase::Waiting;
    record->phase = RequestPhase::Ended;
    CloseHandles(*record);
    if (wasRunning)
        ActivateNextWaiting(*record);
    Remove(*record);
}

// Stops all requests without a report, except one in its final report, which Finish removes. The
// search starts afresh after each removal, since erasing changes the list, and no waiting request
// is started because those are ended here too.
void RequestEngine::EndAll()
{
    for (;;) {
        auto found = std::find_if(m_requests.begin(), m_requests.end(),
                                  [](const std::unique_ptr<Record> &record) { return !record->ending; });
        if (found == m_requests.end())
            return;
        (*found)->phase = RequestPhase::Ended;
        CloseHandles(**found);
        std::unique_ptr<Record> ended = std::move(*found);
        m_requests.erase(found);
        Drop(std::move(ended));
    }
}

} // namespace Trelin::Services::HTTP
