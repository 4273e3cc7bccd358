#include "services/http/WinInetHTTPClient.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "foundation/CThreadDispatcher.h"
#include "foundation/DebugPrint.h"
#include "platform/net/Internet.h"
#include "services/common/LogLine.h"

namespace Trelin::Services::HTTP {
namespace {

namespace net = platform::net;
using Bstrlib::BString;

// The client that platform reports go to, and where they are posted; set while
// the client lives.
std::mutex g_liveMutex;
WinInetHTTPClient *g_live = nullptr;
CThreadDispatcher *g_dispatcher = nullptr;
std::uint32_t g_dispatchId = 0;

std::u16string Text(const BString &text)
{
    return std::u16string(text.view());
}

std::u16string Number(long long value)
{
    return LogLine::Number(value);
}

bool SameServer(const lodrin::WebURL &a, const lodrin::WebURL &b)
{
    return a.GetServer().caselessEqual(b.GetServer()) && a.GetPort() == b.GetPort();
}

// A header value never carries a line end into the request.
BString HeaderValue(const BString &value)
{
    BString clean = value;
    clean.findreplace(u"\r", u"");
    clean.findreplace(u"\n", u"");
    return clean;
}

std::uint16_t PortOf(const lodrin::WebURL &url)
{
    const int port = url.GetPort();
    // An https address without a port of its own reads as port 80.
    if (url.GetType() == lodrin::URLType::Https && port == net::INTERNET_DEFAULT_HTTP_PORT)
        return net::INTERNET_DEFAULT_HTTPS_PORT;
    return static_cast<std::uint16_t>(port);
}

} // namespace

struct WinInetHTTPClient::Record {
    RequestID id = 0;
    boost::intrusive_ptr<IConnection> connection;
    boost::signals2::scoped_connection connectionLink;
    Status::Value status = Status::Queued;
    HttpRequest request;
    StatusCallback statusCallback;
    HeadersCallback headersCallback;
    std::shared_ptr<std::ostream> body;
    net::HINTERNET internet = nullptr;
    net::HINTERNET connect = nullptr;
    net::HINTERNET requestHandle = nullptr;
    std::int32_t priority = 2;
    net::InternetBuffers read;
    std::shared_ptr<std::array<char, kReadSize>> readBuffer = std::make_shared<std::array<char, kReadSize>>();
    BodyDecoder decoder;
    bool decoding = false;
    bool ending = false;
    // Each request takes at most one other path after a failed connection.
    bool alternateTried = false;
    // Counts against its server's limit: from its activation until the slot hold passed.
    bool holdsServer = false;
    std::chrono::steady_clock::time_point activated;
};

boost::intrusive_ptr<WinInetHTTPClient> WinInetHTTPClient::Instance()
{
    // Kept to the very end of the process: the platform's threads may still report.
    static WinInetHTTPClient *const instance = [] {
        auto *client = new WinInetHTTPClient();
        intrusive_ptr_add_ref(client);
        return client;
    }();
    return instance;
}

WinInetHTTPClient::WinInetHTTPClient()
{
    CThreadDispatcher *dispatcher = CThreadDispatcher::Current();
    m_dispatchId = dispatcher->NewDispatchId();
    std::lock_guard lock(g_liveMutex);
    g_live = this;
    g_dispatcher = dispatcher;
    g_dispatchId = m_dispatchId;
}

WinInetHTTPClient::~WinInetHTTPClient()
{
    CThreadDispatcher *dispatcher;
    {
        std::lock_guard lock(g_liveMutex);
        g_live = nullptr;
        dispatcher = g_dispatcher;
    }
    for (auto &record : m_requests) {
        record->statusCallback = nullptr;
        record->status = Status::Cancelled;
        CloseHandles(*record);
    }
    m_requests.clear();
    if (dispatcher && CThreadDispatcher::Find() == dispatcher)
        dispatcher->CancelAll(m_dispatchId);
}

void WinInetHTTPClient::Write(int level, const std::u16string &text)
{
    LogLine::Write(m_log, level, text);
}

void WinInetHTTPClient::SetLogChannel(boost::intrusive_ptr<Log::IScopedLog> log)
{
    m_log = std::move(log);
}

BString WinInetHTTPClient::AddressForLog(const lodrin::WebURL &url)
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

WinInetHTTPClient::Record *WinInetHTTPClient::Find(RequestID id)
{
    for (auto &record : m_requests) {
        if (record->id == id)
            return record.get();
    }
    return nullptr;
}

WinInetHTTPClient::Record *WinInetHTTPClient::FindByHandle(net::HINTERNET handle)
{
    if (!handle)
        return nullptr;
    for (auto &record : m_requests) {
        if (record->internet == handle || record->connect == handle || record->requestHandle == handle)
            return record.get();
    }
    return nullptr;
}

Status::Value WinInetHTTPClient::GetRequestStatus(RequestID id) const
{
    for (const auto &record : m_requests) {
        if (record->id == id)
            return record->status;
    }
    return Status::Cancelled;
}

const BString *WinInetHTTPClient::FindLastModified(const BString &url) const
{
    for (const auto &[address, value] : m_lastModified) {
        if (address == url)
            return &value;
    }
    return nullptr;
}

void WinInetHTTPClient::Report(Record &record)
{
    if (record.statusCallback)
        record.statusCallback(record.id, record.status);
}

RequestID WinInetHTTPClient::SubmitRequest(const HttpRequest &request, StatusCallback statusCallback,
                                           HeadersCallback headersCallback, std::shared_ptr<std::ostream> body,
                                           std::int32_t)
{
    Trace(0, [] { return std::u16string(u"Submitrequest start"); });
    const int running = Holding(request.url, nullptr);
    Trace(0, [&] { return u"existingConnectionCount == " + Number(running); });

    auto record = std::make_unique<Record>();
    record->id = m_nextId++;
    record->request = request;
    record->statusCallback = std::move(statusCallback);
    record->headersCallback = std::move(headersCallback);
    record->body = std::move(body);
    Trace(0, [&] { return u"request id " + Number(static_cast<long long>(record->id)) + u" for " +
                          Text(AddressForLog(request.url)); });
    Trace(0, [&] { return u"simultaneous connection limit " + Number(m_limit); });
    Record &added = *record;
    m_requests.push_back(std::move(record));
    if (running < m_limit) {
        Trace(0, [] { return std::u16string(u"pushing connection immediately"); });
        Activate(added);
    } else {
        Trace(0, [] { return std::u16string(u"prewaiting"); });
        added.status = Status::Queued;
    }
    return added.id;
}

void WinInetHTTPClient::Activate(Record &record)
{
    record.status = Status::Connecting;
    record.holdsServer = true;
    record.activated = std::chrono::steady_clock::now();
    const RequestID held = record.id;
    m_slotHolds.After(m_slotHold, [this, held] { OnSlotHoldPassed(held); });
    record.connection = m_connectionManager.Connect();
    const RequestID id = record.id;
    record.connectionLink =
        record.connection->ConnectStatusHandler([this, id](ConnectionStatus::Value status) { OnConnectionStatus(id, status); });
}

void WinInetHTTPClient::SetRequestPriority(RequestID id, std::int32_t priority)
{
    if (Record *record = Find(id))
        record->priority = priority;
}

void WinInetHTTPClient::OnConnectionStatus(RequestID id, ConnectionStatus::Value status)
{
    Trace(0, [&] { return u"ConnectionStatusCallback for " + Number(static_cast<long long>(id)) + u" status is " +
                          Number(status); });
    Record *found = Find(id);
    if (!found)
        return;
    Record &record = *found;
    Trace(0, [] { return std::u16string(u"Found id"); });
    if (record.ending || record.status >= Status::Completed)
        return;

    if (status == ConnectionStatus::Connected && record.status == Status::Connecting) {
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
            Trace(0, [] { return std::u16string(u"unable to create wininet handle"); });
            Fail(record);
            return;
        }
        net::InternetSetStatusCallback(record.internet, &WinInetHTTPClient::OnInternetStatus);
        DispatchRequest(record);
        return;
    }
    if (status == ConnectionStatus::Connecting) {
        Trace(0, [] { return std::u16string(u"status is connecting, so waiting"); });
        CloseHandles(record);
        record.status = Status::Connecting;
        Report(record);
        return;
    }
    if (status == ConnectionStatus::Disconnected || status == ConnectionStatus::Failed) {
        Trace(0, [] { return std::u16string(u"disconnected, so returning error"); });
        Fail(record);
    }
}

void WinInetHTTPClient::DispatchRequest(Record &record)
{
    Trace(0, [] { return std::u16string(u"dispatching request"); });
    const lodrin::WebURL &url = record.request.url;
    if (!record.connect) {
        record.connect = net::InternetConnect(record.internet, url.GetServer().view(), PortOf(url),
                                              url.GetUsername().view(), url.GetPassword().view(),
                                              net::INTERNET_SERVICE_HTTP, 0, 0);
        if (!record.connect) {
            Trace(0, [] { return std::u16string(u"unable to create connection handle"); });
            Fail(record);
            return;
        }
    }
    const char16_t *verb = record.request.verb == HttpVerb::Post   ? u"POST"
                           : record.request.verb == HttpVerb::Head ? u"HEAD"
                                                                   : u"GET";
    std::uint32_t flags = record.request.allowCookies ? 0x04000200u : 0x04080200u;
    if (url.GetType() == lodrin::URLType::Https)
        flags |= net::INTERNET_FLAG_SECURE;
    if (record.request.keepConnection)
        flags |= net::INTERNET_FLAG_KEEP_CONNECTION;
    record.requestHandle = net::HttpOpenRequest(record.connect, verb, url.GetPath().view(), u"",
                                                record.request.referrer.view(), nullptr, flags, 1);
    if (!record.requestHandle || !net::SetTransferLimits(record.requestHandle, record.request.limits)) {
        Fail(record);
        return;
    }

    constexpr std::uint32_t kAddReplace = net::HTTP_ADDREQ_FLAG_ADD | net::HTTP_ADDREQ_FLAG_REPLACE;
    auto add = [&](const BString &line) { net::HttpAddRequestHeaders(record.requestHandle, line.view(), kAddReplace); };
    if (record.request.ifModifiedSince.length() != 0) {
        add(u"If-Modified-Since: " + HeaderValue(record.request.ifModifiedSince) + u"\r\n");
    } else if (record.request.onlyIfModified) {
        const BString address = url.ToString();
        for (const auto &[entry, value] : m_lastModified) {
            if (entry == address)
                add(u"If-Modified-Since: " + HeaderValue(value) + u"\r\n");
        }
    }
    if (record.request.useRange && record.request.ifRange.length() != 0) {
        BString range;
        if (record.request.rangeEnd != 0)
            range.format(u"Range: bytes=%d-%d\r\n", record.request.rangeStart, record.request.rangeEnd);
        else
            range.format(u"Range: bytes=%d-\r\n", record.request.rangeStart);
        add(range);
        add(u"If-Range: " + HeaderValue(record.request.ifRange) + u"\r\n");
    }
    add(BString(u"Accept-Encoding: gzip,deflate\r\n"));

    Trace(0, [] { return std::u16string(u"sending httprequest"); });
    const BString &text = record.request.body;
    const bool sent = net::HttpSendRequest(record.requestHandle, u"", text.length() ? text.view().data() : nullptr,
                                           static_cast<std::uint32_t>(text.length() * 2));
    if (!sent && net::GetLastError() != net::ERROR_IO_PENDING) {
        Trace(0, [] { return std::u16string(u"unable to send http request, failing"); });
        Fail(record);
    }
}

void WinInetHTTPClient::OnInternetStatus(net::HINTERNET handle, std::uintptr_t, std::uint32_t status,
                                         const void *information, std::uint32_t length)
{
    DebugPrint(u"InternetStatusCallback hi = %i st = %i\n", static_cast<int>(reinterpret_cast<std::intptr_t>(handle)),
               static_cast<int>(status));
    switch (status) {
    case net::INTERNET_STATUS_CONNECTING_TO_SERVER:
    case net::INTERNET_STATUS_CONNECTED_TO_SERVER:
    case net::INTERNET_STATUS_SENDING_REQUEST:
    case net::INTERNET_STATUS_RECEIVING_RESPONSE:
    case net::INTERNET_STATUS_RESPONSE_RECEIVED:
    case net::INTERNET_STATUS_CLOSING_CONNECTION:
    case net::INTERNET_STATUS_CONNECTION_CLOSED:
    case net::INTERNET_STATUS_HANDLE_CLOSING:
    case net::INTERNET_STATUS_REQUEST_COMPLETE:
        break;
    default:
        return;
    }
    auto copy = std::make_shared<std::string>(static_cast<const char *>(information),
                                              information ? static_cast<std::size_t>(length) : 0);
    std::lock_guard lock(g_liveMutex);
    if (!g_live || !g_dispatcher)
        return;
    WinInetHTTPClient *client = g_live;
    g_dispatcher->Post(g_dispatchId, [client, handle, status, copy] { client->HandleInternetStatus(handle, status, copy); });
}

void WinInetHTTPClient::HandleInternetStatus(net::HINTERNET handle, std::uint32_t status,
                                             const std::shared_ptr<std::string> &information)
{
    Trace(0, [&] { return u"Threadsafe internet status callback hInternet " +
                          Number(static_cast<long long>(reinterpret_cast<std::intptr_t>(handle))) +
                          u" dwInternetStatus " + Number(status); });
    Record *found = FindByHandle(handle);
    if (!found) {
        Trace(0, [] { return std::u16string(u"unable to match to request"); });
        return;
    }
    Record &record = *found;
    Trace(0, [&] { return u"requestid is " + Number(static_cast<long long>(record.id)); });
    Trace(0, [&] { return u"path is " + Text(AddressForLog(record.request.url)); });
    if (record.status == Status::Cancelled || record.ending)
        return;

    switch (status) {
    case net::INTERNET_STATUS_CONNECTING_TO_SERVER:
        record.status = Status::ConnectingToServer;
        Report(record);
        return;
    case net::INTERNET_STATUS_CONNECTED_TO_SERVER:
        record.status = Status::ConnectedToServer;
        Report(record);
        return;
    case net::INTERNET_STATUS_SENDING_REQUEST:
        record.status = Status::SendingRequest;
        Report(record);
        return;
    case net::INTERNET_STATUS_CONNECTION_CLOSED:
    case net::INTERNET_STATUS_HANDLE_CLOSING:
        Trace(0, [] { return std::u16string(u"closing or closed"); });
        if (record.status < Status::Completed) {
            Trace(0, [] { return std::u16string(u"connection reset"); });
            record.status = Status::Failed;
        }
        EndRequest(record);
        return;
    case net::INTERNET_STATUS_REQUEST_COMPLETE:
        break;
    default:
        return;
    }

    net::InternetAsyncResult result;
    if (information->size() >= sizeof result)
        std::memcpy(&result, information->data(), sizeof result);
    if (result.error != 0) {
        Trace(0, [&] { return u"async_result error " + Number(result.error); });
        if (result.error == net::ERROR_INTERNET_CANNOT_CONNECT && !record.alternateTried && record.connection &&
            m_connectionManager.TryAlternatePath(record.connection.get()) == 1) {
            Trace(0, [] { return std::u16string(u"attemping alternate path"); });
            CloseHandles(record);
            // The same id again, in a new record that takes no third path.
            const RequestID id = record.id;
            HttpRequest request = record.request;
            StatusCallback statusCallback = std::move(record.statusCallback);
            HeadersCallback headersCallback = std::move(record.headersCallback);
            std::shared_ptr<std::ostream> body = record.body;
            m_requests.remove_if([&](const std::unique_ptr<Record> &r) { return r.get() == &record; });
            const RequestID saved = m_nextId;
            m_nextId = id;
            SubmitRequest(request, std::move(statusCallback), std::move(headersCallback), std::move(body), 2);
            m_nextId = saved;
            if (Record *again = Find(id))
                again->alternateTried = true;
            return;
        }
        Fail(record);
        return;
    }

    if (!record.body) {
        if (record.headersCallback) {
            ResponseHeaders headers;
            QueryResponseHeaders(record, headers);
            record.headersCallback(record.id, headers);
        }
        Trace(0, [] { return std::u16string(u"status::completed for headeronly"); });
        record.status = Status::Completed;
        net::InternetCloseHandle(record.requestHandle);
        record.requestHandle = nullptr;
        EndRequest(record);
        return;
    }

    if (record.status != Status::Receiving) {
        const RequestID id = record.id;
        record.status = Status::Receiving;
        Report(record);
        if (!Find(id))
            return; // the callback cancelled it
        ResponseHeaders headers;
        QueryResponseHeaders(record, headers);
        if (record.headersCallback) {
            record.headersCallback(id, headers);
            if (!Find(id))
                return;
        }
        if (headers.lastModified)
            RememberLastModified(record.request.url.ToString(), *headers.lastModified);
        if (headers.contentEncoding &&
            (headers.contentEncoding->caselessEqual(BString(u"deflate")) ||
             headers.contentEncoding->caselessEqual(BString(u"gzip")))) {
            Trace(0, [&] { return u"Content Encoding : " + Text(*headers.contentEncoding); });
            record.decoding = true;
            if (!record.decoder.Start()) {
                Fail(record);
                return;
            }
        }
        record.read.structSize = 40;
        record.read.buffer = record.readBuffer->data();
        record.read.bufferLength = kReadSize;
    } else if (!ProcessReceivedData(record)) {
        return;
    }
    ReadBody(record);
}

void WinInetHTTPClient::ReadBody(Record &record)
{
    const RequestID id = record.id;
    for (;;) {
        if (net::InternetReadFileEx(record.requestHandle, &record.read, net::IRF_ASYNC, 1)) {
            if (!ProcessReceivedData(record) || !Find(id))
                return;
            continue;
        }
        if (net::GetLastError() != net::ERROR_IO_PENDING)
            Fail(record);
        return;
    }
}

bool WinInetHTTPClient::ProcessReceivedData(Record &record)
{
    const std::uint32_t length = record.read.bufferLength;
    record.read.bufferLength = kReadSize;
    if (length == 0) {
        // A compressed body that stops before its end was cut.
        const bool whole = !record.decoding || record.decoder.IsFinished();
        if (record.decoding)
            record.decoder.End();
        if (record.body)
            record.body->flush();
        if (!whole || (record.body && !*record.body)) {
            Fail(record);
            return false;
        }
        Trace(0, [] { return std::u16string(u"status::completed"); });
        record.status = Status::Completed;
        record.body.reset();
        net::InternetCloseHandle(record.requestHandle);
        record.requestHandle = nullptr;
        EndRequest(record);
        return false;
    }
    const char *bytes = record.readBuffer->data();
    const bool written = record.decoding ? record.decoder.Feed(bytes, length, *record.body)
                                         : static_cast<bool>(record.body->write(bytes, length));
    // A body the stream refuses (past a memory limit, a file that cannot take it)
    // is a failed request, not a completed one.
    if (!written || !*record.body) {
        Fail(record);
        return false;
    }
    return true;
}

void WinInetHTTPClient::QueryResponseHeaders(Record &record, ResponseHeaders &headers)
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
    Trace(0, [&] { return u"Status code: " + Number(headers.statusCode); });
    headers.contentType = query(net::HTTP_QUERY_CONTENT_TYPE);
    if (const auto length = query(net::HTTP_QUERY_CONTENT_LENGTH)) {
        // Only a plain decimal length counts; anything else is no length.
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

void WinInetHTTPClient::RememberLastModified(const BString &url, const BString &value)
{
    const auto same = std::find_if(m_lastModified.begin(), m_lastModified.end(),
                                   [&](const auto &entry) { return entry.first == url; });
    if (same != m_lastModified.end())
        m_lastModified.erase(same);
    if (m_lastModified.size() > kLastModifiedLimit)
        m_lastModified.pop_back();
    m_lastModified.emplace_front(url, value);
}

void WinInetHTTPClient::Fail(Record &record)
{
    record.status = Status::Failed;
    EndRequest(record);
}

void WinInetHTTPClient::EndRequest(Record &record)
{
    const RequestID id = record.id;
    Trace(0, [&] { return u"endrequest+ for " + Number(static_cast<long long>(id)); });
    record.ending = true;
    if (record.status == Status::Completed) {
        Trace(0, [] { return std::u16string(u"dispatching completion"); });
    } else {
        record.status = Status::Failed;
        Trace(2, [] { return std::u16string(u"premature end, dispatching error"); });
    }
    Report(record);
    const bool completed = record.status == Status::Completed;
    Trace(0, [&] { return std::u16string(completed ? u"completed" : u"didnt complete"); });
    if (record.connection)
        m_connectionManager.ReportConnectionResult(record.connection.get(), completed);
    ActivateNextWaiting(record);
    record.ending = false;
    CloseHandles(record);
    Remove(id);
}

int WinInetHTTPClient::Holding(const lodrin::WebURL &url, const Record *except) const
{
    int count = 0;
    for (const auto &record : m_requests) {
        if (record.get() != except && record->holdsServer && SameServer(record->request.url, url))
            ++count;
    }
    return count;
}

void WinInetHTTPClient::OnSlotHoldPassed(RequestID id)
{
    Record *record = Find(id);
    // A record that took another path under the same id holds for its own time.
    if (!record || !record->holdsServer || record->ending || record->status >= Status::Completed ||
        std::chrono::steady_clock::now() - record->activated < m_slotHold)
        return;
    Trace(0, [&] { return u"request id " + Number(static_cast<long long>(id)) + u" slow, releasing its server"; });
    record->holdsServer = false;
    ActivateNextWaiting(*record);
}

void WinInetHTTPClient::ActivateNextWaiting(const Record &ended)
{
    const lodrin::WebURL &url = ended.request.url;
    Trace(0, [&] { return u"Activating next request " + Text(url.GetServer()) + u" " + Number(url.GetPort()); });
    Trace(0, [&] { return u"length of tostring: " + Number(url.ToString().length()); });
    for (auto &record : m_requests) {
        Trace(0, [&] { return u"List entry: " + Text(record->request.url.GetServer()) + u" " +
                              Number(record->request.url.GetPort()) + u" " +
                              Text(AddressForLog(record->request.url)) + u" status " + Number(record->status); });
        if (record.get() != &ended && record->status == Status::Queued && SameServer(record->request.url, url)) {
            // Another may have taken the server while this one was slow.
            if (Holding(url, &ended) >= m_limit)
                return;
            Trace(0, [] { return std::u16string(u"found a matching prewaiting request, activating"); });
            Activate(*record);
            return;
        }
    }
}

void WinInetHTTPClient::CloseHandles(Record &record)
{
    for (net::HINTERNET *handle : {&record.requestHandle, &record.connect, &record.internet}) {
        if (*handle) {
            net::InternetCloseHandle(*handle);
            *handle = nullptr;
        }
    }
    if (record.status < Status::Cancelled && record.body) {
        record.body->clear();
        record.body->seekp(0);
    }
}

void WinInetHTTPClient::Remove(RequestID id)
{
    for (auto it = m_requests.begin(); it != m_requests.end(); ++it) {
        if ((*it)->id == id) {
            if ((*it)->ending)
                return;
            m_requests.erase(it);
            return;
        }
    }
}

void WinInetHTTPClient::CancelRequest(RequestID id)
{
    Record *record = Find(id);
    if (!record || record->ending || record->status >= Status::Completed)
        return;
    Trace(0, [] { return std::u16string(u"Found request to cancel, and cancelling it."); });
    const bool wasRunning = record->status != Status::Queued;
    record->status = Status::Cancelled;
    CloseHandles(*record);
    if (wasRunning)
        ActivateNextWaiting(*record);
    Remove(id);
}

void WinInetHTTPClient::CancelAllRequests()
{
    for (;;) {
        auto found = std::find_if(m_requests.begin(), m_requests.end(),
                                  [](const std::unique_ptr<Record> &record) { return !record->ending; });
        if (found == m_requests.end())
            return;
        (*found)->status = Status::Cancelled;
        CloseHandles(**found);
        m_requests.erase(found);
    }
}

} // namespace Trelin::Services::HTTP
