#include "operators/dravik/CDravikHTTPClient.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "foundation/CThreadDispatcher.h"
#include "platform/net/Internet.h"
#include "platform/text/Utf.h"

namespace Trelin::Services::HTTP {
namespace {

namespace net = platform::net;
using Bstrlib::BString;

// The client that platform reports go to, and where they are posted; set while
// the client lives.
std::mutex g_liveMutex;
CDravikHTTPClient *g_live = nullptr;
CThreadDispatcher *g_dispatcher = nullptr;
std::uint32_t g_dispatchId = 0;

constexpr std::uint32_t kNoCacheWrite = 0x04000000;
constexpr std::uint32_t kNoUi = 0x00000200;
constexpr std::uint32_t kNoCookies = 0x00080000;

bool SameServer(const lodrin::WebURL &a, const lodrin::WebURL &b)
{
    return a.GetServer().caselessEqual(b.GetServer()) &&
           CDravikHTTPClient::PortOf(a) == CDravikHTTPClient::PortOf(b);
}

} // namespace

struct CDravikHTTPClient::Record {
    RequestID id = 0;
    boost::intrusive_ptr<IConnection> connection;
    boost::signals2::scoped_connection connectionLink;
    DravikHTTPStatus::Value status = DravikHTTPStatus::Waiting;
    std::int32_t receiveTimeout = -1;
    HttpRequest request;
    std::string bodyBytes;
    DravikStatusCallback statusCallback;
    DravikHeadersCallback headersCallback;
    std::shared_ptr<std::ostream> body;
    net::HINTERNET internet = nullptr;
    net::HINTERNET connect = nullptr;
    net::HINTERNET requestHandle = nullptr;
    net::InternetBuffers read;
    std::shared_ptr<std::array<char, kReadSize>> readBuffer = std::make_shared<std::array<char, kReadSize>>();
    DravikBodyReader reader;
    // Each request takes at most one other path after a failed connection.
    bool alternateTried = false;
};

boost::intrusive_ptr<CDravikHTTPClient> CDravikHTTPClient::Instance()
{
    // Kept to the very end of the process: the platform's threads may still report.
    static CDravikHTTPClient *const instance = [] {
        auto *client = new CDravikHTTPClient();
        intrusive_ptr_add_ref(client);
        return client;
    }();
    return instance;
}

CDravikHTTPClient::CDravikHTTPClient()
{
    CThreadDispatcher *dispatcher = CThreadDispatcher::Current();
    m_dispatchId = dispatcher->NewDispatchId();
    std::lock_guard lock(g_liveMutex);
    g_live = this;
    g_dispatcher = dispatcher;
    g_dispatchId = m_dispatchId;
}

CDravikHTTPClient::~CDravikHTTPClient()
{
    CThreadDispatcher *dispatcher;
    {
        std::lock_guard lock(g_liveMutex);
        g_live = nullptr;
        dispatcher = g_dispatcher;
    }
    for (auto &record : m_requests) {
        record->statusCallback = nullptr;
        record->status = DravikHTTPStatus::Closed;
        CloseHandles(*record);
    }
    m_requests.clear();
    if (dispatcher && CThreadDispatcher::Find() == dispatcher)
        dispatcher->CancelAll(m_dispatchId);
}

std::uint16_t CDravikHTTPClient::PortOf(const lodrin::WebURL &url)
{
    const int port = url.GetPort();
    // An https address without a port of its own reads as port 80.
    if (url.GetType() == lodrin::URLType::Https && port == net::INTERNET_DEFAULT_HTTP_PORT)
        return net::INTERNET_DEFAULT_HTTPS_PORT;
    return static_cast<std::uint16_t>(port);
}

CDravikHTTPClient::Record *CDravikHTTPClient::Find(RequestID id)
{
    for (auto &record : m_requests) {
        if (record->id == id)
            return record.get();
    }
    return nullptr;
}

CDravikHTTPClient::Record *CDravikHTTPClient::FindByHandle(net::HINTERNET handle)
{
    if (!handle)
        return nullptr;
    for (auto &record : m_requests) {
        if (record->internet == handle || record->connect == handle || record->requestHandle == handle)
            return record.get();
    }
    return nullptr;
}

DravikHTTPStatus::Value CDravikHTTPClient::GetRequestStatus(RequestID id) const
{
    for (const auto &record : m_requests) {
        if (record->id == id)
            return record->status;
    }
    return DravikHTTPStatus::Closed;
}

bool CDravikHTTPClient::Report(Record &record, const std::shared_ptr<const std::string> &data, std::uint32_t length)
{
    const RequestID id = record.id;
    if (record.statusCallback)
        record.statusCallback(id, record.status, data, length);
    // The callback may have closed the request.
    return Find(id) == &record && record.status != DravikHTTPStatus::Closed;
}

RequestID CDravikHTTPClient::SubmitRequest(std::int32_t receiveTimeoutMs, const HttpRequest &request,
                                           DravikStatusCallback statusCallback, DravikHeadersCallback headersCallback,
                                           std::shared_ptr<std::ostream> body)
{
    int running = 0;
    for (const auto &record : m_requests) {
        if (record->status != DravikHTTPStatus::Waiting && SameServer(record->request.url, request.url))
            ++running;
    }
    auto record = std::make_unique<Record>();
    record->id = m_nextId++;
    record->receiveTimeout = receiveTimeoutMs;
    record->request = request;
    record->statusCallback = std::move(statusCallback);
    record->headersCallback = std::move(headersCallback);
    record->body = std::move(body);
    Record &added = *record;
    m_requests.push_back(std::move(record));
    if (running < m_limit)
        Activate(added);
    return added.id;
}

void CDravikHTTPClient::Activate(Record &record)
{
    record.status = DravikHTTPStatus::WaitingForConnection;
    record.connection = m_connectionManager.Connect();
    const RequestID id = record.id;
    record.connectionLink = record.connection->ConnectStatusHandler(
        [this, id](ConnectionStatus::Value status) { OnConnectionStatus(id, status); });
}

void CDravikHTTPClient::OnConnectionStatus(RequestID id, ConnectionStatus::Value status)
{
    Record *found = Find(id);
    if (!found || found->status >= DravikHTTPStatus::Completed)
        return;
    Record &record = *found;
    if (status == ConnectionStatus::Connected && record.status == DravikHTTPStatus::WaitingForConnection) {
        if (record.internet) {
            net::InternetCloseHandle(record.internet);
            record.internet = nullptr;
        }
        const BString agent = record.request.userAgent.length() == 0 ? BString(u"Qxv HTTP Service")
                                                                      : record.request.userAgent;
        const std::optional<BString> proxy = record.connection->GetProxy();
        record.internet = proxy ? net::InternetOpen(agent.view(), net::INTERNET_OPEN_TYPE_PROXY, proxy->view(), u"",
                                                    net::INTERNET_FLAG_ASYNC)
                                : net::InternetOpen(agent.view(), net::INTERNET_OPEN_TYPE_DIRECT, u"", u"",
                                                    net::INTERNET_FLAG_ASYNC);
        if (!record.internet) {
            Fail(record);
            return;
        }
        net::InternetSetStatusCallback(record.internet, &CDravikHTTPClient::OnInternetStatus);
        DispatchRequest(record);
        return;
    }
    if (status == ConnectionStatus::Connecting) {
        CloseHandles(record);
        record.status = DravikHTTPStatus::WaitingForConnection;
        Report(record);
        return;
    }
    if (status == ConnectionStatus::Disconnected || status == ConnectionStatus::Failed)
        Fail(record);
}

void CDravikHTTPClient::DispatchRequest(Record &record)
{
    const lodrin::WebURL &url = record.request.url;
    const bool secure = url.GetType() == lodrin::URLType::Https;
    record.connect = net::InternetConnect(record.internet, url.GetServer().view(), PortOf(url),
                                          url.GetUsername().view(), url.GetPassword().view(),
                                          net::INTERNET_SERVICE_HTTP, 0, 0);
    if (!record.connect) {
        Fail(record);
        return;
    }
    const char16_t *verb = record.request.verb == HttpVerb::Post   ? u"POST"
                           : record.request.verb == HttpVerb::Head ? u"HEAD"
                                                                   : u"GET";
    std::uint32_t flags = kNoCacheWrite | kNoUi;
    if (!record.request.allowCookies)
        flags |= kNoCookies;
    // Certificates are checked in full: no name or date error is let pass.
    if (secure)
        flags |= net::INTERNET_FLAG_SECURE;
    if (record.request.keepConnection)
        flags |= net::INTERNET_FLAG_KEEP_CONNECTION;
    record.requestHandle = net::HttpOpenRequest(record.connect, verb, url.GetPath().view(), u"",
                                                record.request.referrer.view(), nullptr, flags, 1);
    if (!record.requestHandle) {
        Fail(record);
        return;
    }
    if (record.receiveTimeout != -1)
        net::InternetSetOption(record.requestHandle, net::INTERNET_OPTION_RECEIVE_TIMEOUT,
                               static_cast<std::uint32_t>(record.receiveTimeout));
    // Only the caller's own lines; the platform refuses those the transfer alone
    // may set (Content-Length counts the bytes actually sent).
    for (const BString &line : record.request.extraHeaders)
        net::HttpAddRequestHeaders(record.requestHandle, line.view(),
                                   net::HTTP_ADDREQ_FLAG_ADD | net::HTTP_ADDREQ_FLAG_REPLACE);
    if (record.request.verb == HttpVerb::Post)
        record.bodyBytes = platform::text::ToUtf8(record.request.body.view());
    else
        record.bodyBytes.clear();
    Send(record);
}

void CDravikHTTPClient::Send(Record &record)
{
    const bool sent = net::HttpSendRequest(record.requestHandle, u"",
                                           record.bodyBytes.empty() ? nullptr : record.bodyBytes.data(),
                                           static_cast<std::uint32_t>(record.bodyBytes.size()));
    if (!sent && net::GetLastError() != net::ERROR_IO_PENDING)
        Fail(record);
}

void CDravikHTTPClient::OnInternetStatus(net::HINTERNET handle, std::uintptr_t, std::uint32_t status,
                                         const void *information, std::uint32_t length)
{
    switch (status) {
    case net::INTERNET_STATUS_CONNECTING_TO_SERVER:
    case net::INTERNET_STATUS_CONNECTED_TO_SERVER:
    case net::INTERNET_STATUS_SENDING_REQUEST:
    case net::INTERNET_STATUS_RECEIVING_RESPONSE:
    case net::INTERNET_STATUS_CLOSING_CONNECTION:
    case net::INTERNET_STATUS_CONNECTION_CLOSED:
    case net::INTERNET_STATUS_HANDLE_CLOSING:
    case net::INTERNET_STATUS_REQUEST_COMPLETE:
    case net::INTERNET_STATUS_REDIRECT:
        break;
    default:
        return;
    }
    auto copy = std::make_shared<const std::string>(static_cast<const char *>(information),
                                                    information ? static_cast<std::size_t>(length) : 0);
    std::lock_guard lock(g_liveMutex);
    if (!g_live || !g_dispatcher)
        return;
    CDravikHTTPClient *client = g_live;
    g_dispatcher->Post(g_dispatchId, [client, handle, status, copy] { client->HandleInternetStatus(handle, status, copy); });
}

void CDravikHTTPClient::HandleInternetStatus(net::HINTERNET handle, std::uint32_t status,
                                             const std::shared_ptr<const std::string> &information)
{
    Record *found = FindByHandle(handle);
    if (!found || found->status == DravikHTTPStatus::Closed)
        return;
    Record &record = *found;
    switch (status) {
    case net::INTERNET_STATUS_CONNECTING_TO_SERVER:
        record.status = DravikHTTPStatus::ConnectingToServer;
        Report(record, information, static_cast<std::uint32_t>(information->size()));
        return;
    case net::INTERNET_STATUS_CONNECTED_TO_SERVER:
        record.status = DravikHTTPStatus::ConnectedToServer;
        Report(record, information, static_cast<std::uint32_t>(information->size()));
        return;
    case net::INTERNET_STATUS_SENDING_REQUEST:
        record.status = DravikHTTPStatus::SendingRequest;
        Report(record, information, static_cast<std::uint32_t>(information->size()));
        return;
    case net::INTERNET_STATUS_REDIRECT: {
        // The new address as UTF-16 text, without its terminator.
        std::size_t units = information->size() / 2;
        while (units > 0 && (*information)[2 * units - 2] == 0 && (*information)[2 * units - 1] == 0)
            --units;
        auto location = std::make_shared<const std::string>(information->substr(0, 2 * units));
        record.status = DravikHTTPStatus::Redirected;
        Report(record, location, static_cast<std::uint32_t>(units));
        return;
    }
    case net::INTERNET_STATUS_REQUEST_COMPLETE:
        break;
    default:
        return;
    }
    net::InternetAsyncResult result;
    if (information->size() >= sizeof result)
        std::memcpy(&result, information->data(), sizeof result);
    HandleCompletion(record, result);
}

void CDravikHTTPClient::HandleCompletion(Record &record, const net::InternetAsyncResult &result)
{
    if (result.error != 0) {
        if (result.error == net::ERROR_INTERNET_CANNOT_CONNECT && !record.alternateTried && record.connection &&
            m_connectionManager.TryAlternatePath(record.connection.get()) == 1) {
            // The same id again, in a new record that takes no third path.
            CloseHandles(record);
            const RequestID id = record.id;
            HttpRequest request = record.request;
            DravikStatusCallback statusCallback = std::move(record.statusCallback);
            DravikHeadersCallback headersCallback = std::move(record.headersCallback);
            std::shared_ptr<std::ostream> body = record.body;
            Remove(id);
            const RequestID saved = m_nextId;
            m_nextId = id;
            SubmitRequest(kAlternatePathTimeoutMs, request, std::move(statusCallback), std::move(headersCallback),
                          std::move(body));
            m_nextId = saved;
            if (Record *again = Find(id))
                again->alternateTried = true;
            return;
        }
        if (result.error == net::ERROR_INTERNET_CLIENT_AUTH_CERT_NEEDED) {
            net::InternetSetOption(record.requestHandle, net::INTERNET_OPTION_SECURITY_SELECT_CLIENT_CERT, 0);
            Send(record);
            return;
        }
        // An untrusted certificate (ERROR_INTERNET_INVALID_CA) fails like any other error.
        Fail(record);
        return;
    }

    if (!record.body) {
        ResponseHeaders headers;
        QueryResponseHeaders(record, headers);
        const RequestID id = record.id;
        if (record.headersCallback) {
            record.headersCallback(id, headers);
            if (Find(id) != &record || record.status == DravikHTTPStatus::Closed)
                return;
        }
        record.status = DravikHTTPStatus::Completed;
        if (Report(record))
            EndRequest(record);
        return;
    }

    if (record.status != DravikHTTPStatus::ReceivingResponse) {
        record.status = DravikHTTPStatus::ReceivingResponse;
        if (!Report(record))
            return;
        ResponseHeaders headers;
        QueryResponseHeaders(record, headers);
        if (record.headersCallback) {
            const RequestID id = record.id;
            record.headersCallback(id, headers);
            if (Find(id) != &record || record.status == DravikHTTPStatus::Closed)
                return;
        }
        if (!record.reader.Start(headers.contentEncoding)) {
            Fail(record);
            return;
        }
        record.read.structSize = 40;
        record.read.buffer = record.readBuffer->data();
        record.read.bufferLength = kReadSize;
    } else if (!ProcessChunk(record)) {
        return;
    }
    ReadBody(record);
}

void CDravikHTTPClient::ReadBody(Record &record)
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

bool CDravikHTTPClient::ProcessChunk(Record &record)
{
    const std::uint32_t length = record.read.bufferLength;
    record.read.bufferLength = kReadSize;
    if (length == 0) {
        // A compressed body that stops before its end was cut.
        const bool whole = record.reader.Finish();
        record.body->flush();
        if (!whole || !*record.body) {
            Fail(record);
            return false;
        }
        record.status = DravikHTTPStatus::Completed;
        if (Report(record))
            EndRequest(record);
        return false;
    }
    const char *bytes = record.readBuffer->data();
    if (!record.reader.Feed(bytes, length, *record.body)) {
        Fail(record);
        return false;
    }
    return true;
}

void CDravikHTTPClient::QueryResponseHeaders(Record &record, ResponseHeaders &headers)
{
    char16_t buffer[4096];
    auto query = [&](std::uint32_t level) -> std::optional<BString> {
        std::uint32_t length = sizeof buffer;
        std::uint32_t index = 0;
        if (!net::HttpQueryInfo(record.requestHandle, level, buffer, &length, &index))
            return std::nullopt;
        return BString(std::u16string_view(buffer, length / 2));
    };
    const auto code = query(net::HTTP_QUERY_STATUS_CODE);
    if (!code)
        return;
    const auto value = code->toUInt();
    headers.statusCode = value && *value <= 0xFFFF ? static_cast<std::uint16_t>(*value) : 0;
    headers.contentType = query(net::HTTP_QUERY_CONTENT_TYPE);
    if (const auto length = query(net::HTTP_QUERY_CONTENT_LENGTH)) {
        const std::u16string_view text = length->view();
        if (!text.empty() && text.size() <= 9 &&
            std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; }))
            headers.contentLength = static_cast<std::int32_t>(*length->toLong());
    }
    headers.setCookie = query(net::HTTP_QUERY_SET_COOKIE);
    headers.lastModified = query(net::HTTP_QUERY_LAST_MODIFIED);
    headers.contentDescription = query(net::HTTP_QUERY_CONTENT_DESCRIPTION);
    headers.contentEncoding = query(net::HTTP_QUERY_CONTENT_ENCODING);
    headers.eTag = query(net::HTTP_QUERY_ETAG);
    headers.contentRange = query(net::HTTP_QUERY_CONTENT_RANGE);
}

void CDravikHTTPClient::Fail(Record &record)
{
    record.status = DravikHTTPStatus::Failed;
    if (Report(record))
        EndRequest(record);
}

void CDravikHTTPClient::EndRequest(Record &record)
{
    const RequestID id = record.id;
    if (record.connection)
        m_connectionManager.ReportConnectionResult(record.connection.get(),
                                                   record.status == DravikHTTPStatus::Completed);
    CloseHandles(record);
    // Gone before the next starts, so that it counts no running request.
    const lodrin::WebURL url = record.request.url;
    Remove(id);
    ActivateNextWaiting(url);
}

void CDravikHTTPClient::ActivateNextWaiting(const lodrin::WebURL &url)
{
    for (auto &waiting : m_requests) {
        if (waiting->status == DravikHTTPStatus::Waiting && SameServer(waiting->request.url, url)) {
            Activate(*waiting);
            return;
        }
    }
}

void CDravikHTTPClient::CloseHandles(Record &record)
{
    for (net::HINTERNET *handle : {&record.requestHandle, &record.connect, &record.internet}) {
        if (*handle) {
            net::InternetCloseHandle(*handle);
            *handle = nullptr;
        }
    }
}

void CDravikHTTPClient::Remove(RequestID id)
{
    m_requests.remove_if([id](const std::unique_ptr<Record> &record) { return record->id == id; });
}

void CDravikHTTPClient::Close(RequestID id)
{
    Record *record = Find(id);
    if (!record || record->status == DravikHTTPStatus::Completed || record->status >= DravikHTTPStatus::Failed)
        return;
    const bool wasRunning = record->status != DravikHTTPStatus::Waiting;
    record->status = DravikHTTPStatus::Closed;
    record->statusCallback = nullptr;
    CloseHandles(*record);
    const lodrin::WebURL url = record->request.url;
    Remove(id);
    if (wasRunning)
        ActivateNextWaiting(url);
}

} // namespace Trelin::Services::HTTP
