/*
 * Turns WinINet-style calls on numbered handles into transfers run by a separate thread. A session
 * leads to a connection and that to a request; each object holds its parent, so closing a parent's
 * handle does not pull it from under its children. Sending copies the request's settings into its
 * transfer and hands that to the transfer thread, after which reads and header queries go to the
 * transfer. One mutex in the handle table guards both the table and the fields that may change
 * after an object is opened. Text is checked on entry, before it can become part of an address or
 * header.
 */
#include "platform/net/Internet.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <variant>

#include "platform/net/DataLink.h"
#include "platform/net/Transfer.h"
#include "platform/net/TransferThread.h"
#include "platform/text/Utf.h"

namespace platform::net {
namespace {

// Each thread has its own value, and only Fail writes it. A call that succeeds leaves the old
// error in place, so it means something only right after a failure.
thread_local std::uint32_t t_lastError = ERROR_SUCCESS;

template <class T>
T Fail(std::uint32_t error, T result)
{
    t_lastError = error;
    return result;
}

// The agent and proxy are fixed once InternetOpen has added the session; the callback may change
// later and is read and written under the handle table's mutex.
struct Session {
    std::string agent;
    std::string proxy;
    InternetStatusCallback callback = nullptr;
};

struct Connection {
    std::shared_ptr<Session> session;
    std::string server;
    std::uint16_t port = INTERNET_DEFAULT_HTTP_PORT;
    std::string user;
    std::string password;
    std::uintptr_t context = 0;
};

// The headers, timeout, security flags and limits may change between calls, so they are touched
// under the handle table's mutex once the request has a handle. Each header is a whole "Name:
// value" line.
struct Request {
    std::shared_ptr<Connection> connection;
    std::string method;
    std::string object;
    std::string referrer;
    std::uint32_t flags = 0;
    std::vector<std::string> headers;
    std::uint32_t receiveTimeoutMs = 30000;
    std::uint32_t securityFlags = 0;
    TransferLimits limits;
    std::shared_ptr<Transfer> transfer;
};

using Object = std::variant<std::shared_ptr<Session>, std::shared_ptr<Connection>, std::shared_ptr<Request>>;

// The mutex is not recursive: Get, Add and Remove lock it themselves, so none of them may be
// called by code that already holds it.
struct HandleTable {
    std::mutex mutex;
    std::uintptr_t next = 0x1000;
    std::unordered_map<std::uintptr_t, Object> objects;

    HINTERNET Add(Object object)
    {
        std::lock_guard lock(mutex);
        // Numbers are never reused: a late report for a closed handle cannot
        // be taken for a new one.
        const std::uintptr_t id = next;
        next += 8;
        objects.emplace(id, std::move(object));
        return reinterpret_cast<HINTERNET>(id);
    }

    // A handle of another kind gives null just as an unknown one does, so a session handle cannot
    // pass for a request. The shared pointer returned keeps the object alive even if another
    // thread closes the handle meanwhile.
    template <class T>
    std::shared_ptr<T> Get(HINTERNET handle)
    {
        std::lock_guard lock(mutex);
        const auto found = objects.find(reinterpret_cast<std::uintptr_t>(handle));
        if (found == objects.end())
            return nullptr;
        if (auto *object = std::get_if<std::shared_ptr<T>>(&found->second))
            return *object;
        return nullptr;
    }

    bool Remove(HINTERNET handle, Object &out)
    {
        std::lock_guard lock(mutex);
        const auto found = objects.find(reinterpret_cast<std::uintptr_t>(handle));
        if (found == objects.end())
            return false;
        // Moved out rather than destroyed here, so that the last reference is not dropped while
        // the mutex is held.
        out = std::move(found->second);
        objects.erase(found);
        return true;
    }
};

HandleTable &Handles()
{
    static HandleTable *table = new HandleTable; // outlives every static that closes handles
    return *table;
}

std::string Narrow(std::u16string_view text)
{
    return text::ToUtf8(text);
}

// True for bytes 0 to 31, which include tab, CR and LF, and for 127. The cast matters where char
// is signed: without it the bytes of a non-ASCII UTF-8 character would be negative and count as
// controls.
bool HasControl(std::string_view text)
{
    for (char c : text) {
        if (static_cast<unsigned char>(c) < 32 || c == 127)
            return true;
    }
    return false;
}

// The casts are needed because std::tolower is undefined for negative values other than EOF.
bool SameFieldName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// A proxy text as the session was given it, in libcurl's form; false when it is none of ours.
bool ProxyForm(std::string_view proxy, std::string &out)
{
    static constexpr std::string_view kSchemes[] = {"http://", "socks4://", "socks4a://", "socks5://", "socks5h://"};
    std::string_view rest = proxy;
    std::string_view scheme = "http://";
    for (std::string_view candidate : kSchemes) {
        if (proxy.substr(0, candidate.size()) == candidate) {
            scheme = candidate;
            rest = proxy.substr(candidate.size());
            break;
        }
    }
    if (rest.empty() || rest.find_first_of(" \t\r\n/@") != std::string_view::npos || HasControl(rest))
        return false;
    out = std::string(scheme) + std::string(rest);
    return true;
}

} // namespace

std::uint32_t GetLastError()
{
    return t_lastError;
}

// The proxy text is looked at only for the proxy access type; a direct session ignores it and
// keeps an empty proxy.
HINTERNET InternetOpen(std::u16string_view agent, std::uint32_t accessType, std::u16string_view proxy,
                       std::u16string_view, std::uint32_t)
{
    auto session = std::make_shared<Session>();
    session->agent = Narrow(agent);
    if (HasControl(session->agent))
        return Fail(ERROR_INVALID_PARAMETER, HINTERNET(nullptr));
    if (accessType == INTERNET_OPEN_TYPE_PROXY) {
        if (!ProxyForm(Narrow(proxy), session->proxy))
            return Fail(ERROR_INVALID_PARAMETER, HINTERNET(nullptr));
    } else if (accessType != INTERNET_OPEN_TYPE_DIRECT) {
        return Fail(ERROR_INVALID_PARAMETER, HINTERNET(nullptr));
    }
    return Handles().Add(std::move(session));
}

// The new callback reaches requests opened from now on, since HttpOpenRequest gives a transfer the
// one set at that moment. Closing a handle uses the one current at the close. Null is returned
// both for a bad handle and when no callback was set.
InternetStatusCallback InternetSetStatusCallback(HINTERNET handle, InternetStatusCallback callback)
{
    auto session = Handles().Get<Session>(handle);
    if (!session)
        return Fail(ERROR_INVALID_HANDLE, InternetStatusCallback(nullptr));
    std::lock_guard lock(Handles().mutex);
    InternetStatusCallback previous = session->callback;
    session->callback = callback;
    return previous;
}

// Only records where to connect; nothing goes over the network until HttpSendRequest. A colon is
// allowed in the server name because a bare IPv6 address contains them.
HINTERNET InternetConnect(HINTERNET handle, std::u16string_view server, std::uint16_t port,
                          std::u16string_view user, std::u16string_view password, std::uint32_t service,
                          std::uint32_t, std::uintptr_t context)
{
    auto session = Handles().Get<Session>(handle);
    if (!session)
        return Fail(ERROR_INVALID_HANDLE, HINTERNET(nullptr));
    auto connection = std::make_shared<Connection>();
    connection->server = Narrow(server);
    // A server name is a host: nothing that could turn the address into another.
    if (service != INTERNET_SERVICE_HTTP || connection->server.empty() ||
        connection->server.find_first_of("/\\@?# \t") != std::string::npos || HasControl(connection->server))
        return Fail(ERROR_INTERNET_INVALID_URL, HINTERNET(nullptr));
    connection->session = session;
    connection->port = port;
    connection->user = Narrow(user);
    connection->password = Narrow(password);
    connection->context = context;
    return Handles().Add(std::move(connection));
}

HINTERNET HttpOpenRequest(HINTERNET handle, std::u16string_view verb, std::u16string_view objectName,
                          std::u16string_view, std::u16string_view referrer, const char16_t **, std::uint32_t flags,
                          std::uintptr_t context)
{
    auto connection = Handles().Get<Connection>(handle);
    if (!connection)
        return Fail(ERROR_INVALID_HANDLE, HINTERNET(nullptr));
    auto request = std::make_shared<Request>();
    // An empty verb means GET. The comparison is exact, so "get" is refused.
    request->method = verb.empty() ? std::string("GET") : Narrow(verb);
    if (request->method != "GET" && request->method != "POST" && request->method != "HEAD")
        return Fail(ERROR_INVALID_PARAMETER, HINTERNET(nullptr));
    request->object = Narrow(objectName);
    if (request->object.empty())
        request->object = "/";
    // The object is appended straight after the port, so it must start with a slash; without one,
    // its text would run into the port number.
    if (request->object.front() != '/' || HasControl(request->object) ||
        request->object.find(' ') != std::string::npos)
        return Fail(ERROR_INTERNET_INVALID_URL, HINTERNET(nullptr));
    request->referrer = Narrow(referrer);
    if (HasControl(request->referrer))
        return Fail(ERROR_INVALID_PARAMETER, HINTERNET(nullptr));
    request->flags = flags;
    request->connection = connection;
    InternetStatusCallback callback;
    {
        std::lock_guard lock(Handles().mutex);
        callback = connection->session->callback;
    }
    // The transfer reports under the request's handle, so the handle has to exist before the
    // transfer is built.
    HINTERNET result = Handles().Add(request);
    request->transfer = std::make_shared<Transfer>(result, callback, context);
    return result;
}

// Works in two passes: all lines are parsed and checked first, and only then is the request
// changed. One bad line therefore leaves the request's headers as they were.
bool HttpAddRequestHeaders(HINTERNET handle, std::u16string_view headers, std::uint32_t modifiers)
{
    auto request = Handles().Get<Request>(handle);
    if (!request)
        return Fail(ERROR_INVALID_HANDLE, false);
    static constexpr std::string_view kReserved[] = {"Host", "Content-Length", "Transfer-Encoding", "Connection"};
    std::vector<std::pair<std::string, std::string>> fields;
    const std::string text = Narrow(headers);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view line(text.data() + start, end - start);
        // Steps over the CR LF. For "A: 1\r\nB: 2" the lines start at 0 and 6; after the last one
        // start is 12, past the size of 10, and the loop ends.
        start = end + 2;
        if (line.empty())
            continue;
        // A line needs a name before its colon with no blank in it. A lone CR or LF within a line
        // counts as a control and is refused, so one entry cannot become two fields when sent.
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0 || HasControl(line) ||
            line.substr(0, colon).find_first_of(" \t") != std::string_view::npos)
            return Fail(ERROR_INVALID_PARAMETER, false);
        std::string_view name = line.substr(0, colon);
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
            value.remove_prefix(1);
        // The host and the body's length follow from the address and body given in
        // HttpSendRequest; a caller's own values for these fields could contradict them.
        for (std::string_view reserved : kReserved) {
            if (SameFieldName(name, reserved))
                return Fail(ERROR_INVALID_PARAMETER, false);
        }
        fields.emplace_back(std::string(name), std::string(value));
    }
    std::lock_guard lock(Handles().mutex);
    for (const auto &field : fields) {
        const std::string &name = field.first;
        // Applies per field and in order, so with this flag "A: 1\r\nA: 2" leaves only "A: 2",
        // while without it both stay.
        if (modifiers & HTTP_ADDREQ_FLAG_REPLACE) {
            std::erase_if(request->headers, [&name](const std::string &existing) {
                // The colon must follow the name directly, or replacing "Accept" would also remove
                // "Accept-Language: en".
                return existing.size() > name.size() && existing[name.size()] == ':' &&
                       SameFieldName(std::string_view(existing).substr(0, name.size()), name);
            });
        }
        request->headers.push_back(name + ": " + field.second);
    }
    return true;
}

// Does not return true: a transfer that started gives false with ERROR_IO_PENDING, and callers
// must tell that from a real failure by GetLastError.
bool HttpSendRequest(HINTERNET handle, std::u16string_view headers, const void *body, std::uint32_t length)
{
    auto request = Handles().Get<Request>(handle);
    if (!request)
        return Fail(ERROR_INVALID_HANDLE, false);
    // Done before the lock below, because HttpAddRequestHeaders takes the same mutex. The headers
    // become part of the request and stay there even if a later step fails.
    if (!headers.empty() && !HttpAddRequestHeaders(handle, headers, HTTP_ADDREQ_FLAG_ADD | HTTP_ADDREQ_FLAG_REPLACE))
        return false;
    if (!body && length != 0)
        return Fail(ERROR_INVALID_PARAMETER, false);

    TransferSettings settings;
    {
        // Everything is copied under the lock, so an option or limit set after this point changes
        // the request but not the settings already taken.
        std::lock_guard lock(Handles().mutex);
        const Connection &connection = *request->connection;
        const bool secure = (request->flags & INTERNET_FLAG_SECURE) != 0;
        std::string server = connection.server;
        // A literal IPv6 address keeps its brackets in the address.
        if (server.find(':') != std::string::npos && server.front() != '[')
            server = "[" + server + "]";
        settings.url = std::string(secure ? "https://" : "http://") + server + ":" + std::to_string(connection.port) +
                       request->object;
        settings.method = request->method;
        settings.headers = request->headers;
        if (body)
            settings.body.assign(static_cast<const char *>(body), length);
        settings.userAgent = connection.session->agent;
        settings.referrer = request->referrer;
        settings.proxy = connection.session->proxy;
        settings.username = connection.user;
        settings.password = connection.password;
        settings.cookies = (request->flags & INTERNET_FLAG_NO_COOKIES) == 0;
        settings.receiveTimeoutMs = request->receiveTimeoutMs;
        settings.limits = request->limits;
    }
    // Read once for each send: a slow link gives 8192 bytes a second, any other state 0.
    settings.maxBytesPerSecond = GetDataLink() == DataLink::Slow ? kSlowLinkBytesPerSecond : 0;
    // The transfer must accept its settings before the thread is given it. A refusal means it
    // cannot be started in its present state, and the thread is not involved.
    if (!request->transfer->Start(std::move(settings)))
        return Fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE, false);
    TransferThread::Instance().Start(request->transfer);
    return Fail(ERROR_IO_PENDING, false);
}

// The transfer decides whether the read is complete. When it is not, the result is false with the
// error it gave.
bool InternetReadFileEx(HINTERNET handle, InternetBuffers *buffers, std::uint32_t, std::uintptr_t)
{
    auto request = Handles().Get<Request>(handle);
    if (!request)
        return Fail(ERROR_INVALID_HANDLE, false);
    if (!buffers)
        return Fail(ERROR_INVALID_PARAMETER, false);
    std::uint32_t error = ERROR_SUCCESS;
    bool resume = false;
    const bool done = request->transfer->Read(*buffers, error, resume);
    // Reading may let a transfer go on, and the thread has to be woken to notice; this happens
    // whether or not the read itself completed.
    if (resume)
        TransferThread::Instance().Wake();
    return done ? true : Fail(error, false);
}

// Lengths are in bytes. For the value "200" a buffer needs 8, terminator included; a smaller or
// null one gets 8 back in *length, while success reports 6, without the terminator.
bool HttpQueryInfo(HINTERNET handle, std::uint32_t level, char16_t *buffer, std::uint32_t *length,
                   std::uint32_t *index)
{
    auto request = Handles().Get<Request>(handle);
    if (!request)
        return Fail(ERROR_INVALID_HANDLE, false);
    if (!length || (index && *index != 0))
        return Fail(index ? ERROR_HTTP_HEADER_NOT_FOUND : ERROR_INVALID_PARAMETER, false);
    std::uint32_t error = ERROR_SUCCESS;
    const auto value = request->transfer->Query(level, error);
    if (!value)
        return Fail(error, false);
    const std::uint32_t needed = static_cast<std::uint32_t>((value->size() + 1) * sizeof(char16_t));
    if (!buffer || *length < needed) {
        *length = needed;
        return Fail(ERROR_INSUFFICIENT_BUFFER, false);
    }
    std::memcpy(buffer, value->data(), value->size() * sizeof(char16_t));
    buffer[value->size()] = u'\0';
    *length = static_cast<std::uint32_t>(value->size() * sizeof(char16_t));
    // Only index 0 has an answer. Moving it to 1 makes a caller that loops over repeated fields
    // stop at its next call with ERROR_HTTP_HEADER_NOT_FOUND.
    if (index)
        *index = 1;
    return true;
}

// The handle leaves the table first, so of two threads closing it only one succeeds and later
// calls find nothing. Calls already under way keep their own reference to the object.
bool InternetCloseHandle(HINTERNET handle)
{
    Object object;
    if (!Handles().Remove(handle, object))
        return Fail(ERROR_INVALID_HANDLE, false);
    InternetStatusCallback callback = nullptr;
    std::uintptr_t context = 0;
    std::shared_ptr<Transfer> transfer;
    {
        std::lock_guard lock(Handles().mutex);
        if (auto *session = std::get_if<std::shared_ptr<Session>>(&object)) {
            callback = (*session)->callback;
        } else if (auto *connection = std::get_if<std::shared_ptr<Connection>>(&object)) {
            callback = (*connection)->session->callback;
            context = (*connection)->context;
        } else if (auto *request = std::get_if<std::shared_ptr<Request>>(&object)) {
            callback = (*request)->connection->session->callback;
            transfer = (*request)->transfer;
        }
    }
    // Closed first: from here on the transfer thread reports nothing for it.
    if (transfer && transfer->Close())
        TransferThread::Instance().Drop(transfer);
    // Called with the mutex released, so the callback may itself use these functions. It gets the
    // address of a local variable, which is valid only during the call.
    if (callback)
        callback(handle, context, INTERNET_STATUS_HANDLE_CLOSING, &handle, sizeof handle);
    return true;
}

// A request takes options only; sessions and connections are refused as invalid handles. A new
// timeout counts from the next HttpSendRequest, which copies it.
bool InternetSetOption(HINTERNET handle, std::uint32_t option, std::uint32_t value)
{
    auto request = Handles().Get<Request>(handle);
    if (!request)
        return Fail(ERROR_INVALID_HANDLE, false);
    std::lock_guard lock(Handles().mutex);
    switch (option) {
    case INTERNET_OPTION_RECEIVE_TIMEOUT:
        // Zero restores the default of 30000 ms instead of meaning no timeout.
        request->receiveTimeoutMs = value == 0 ? 30000 : value;
        return true;
    case INTERNET_OPTION_SECURITY_FLAGS:
        request->securityFlags = value;
        return true;
    // Accepted so that callers can go on, but nothing is stored; querying this option gives
    // ERROR_INTERNET_INVALID_OPTION.
    case INTERNET_OPTION_SECURITY_SELECT_CLIENT_CERT:
        return true;
    default:
        return Fail(ERROR_INTERNET_INVALID_OPTION, false);
    }
}

bool InternetQueryOption(HINTERNET handle, std::uint32_t option, std::uint32_t &value)
{
    auto request = Handles().Get<Request>(handle);
    if (!request)
        return Fail(ERROR_INVALID_HANDLE, false);
    std::lock_guard lock(Handles().mutex);
    switch (option) {
    case INTERNET_OPTION_RECEIVE_TIMEOUT:
        value = request->receiveTimeoutMs;
        return true;
    case INTERNET_OPTION_SECURITY_FLAGS:
        value = request->securityFlags;
        return true;
    default:
        return Fail(ERROR_INTERNET_INVALID_OPTION, false);
    }
}

// Replaces all limits at once, for the next send. An overall time is required, and a minimum rate
// needs a window to be measured over; a minimum rate of 0 needs none.
bool SetTransferLimits(HINTERNET handle, const TransferLimits &limits)
{
    auto request = Handles().Get<Request>(handle);
    if (!request)
        return Fail(ERROR_INVALID_HANDLE, false);
    if (limits.overallMs == 0 || (limits.minBytesPerSecond != 0 && limits.rateWindowMs == 0))
        return Fail(ERROR_INVALID_PARAMETER, false);
    std::lock_guard lock(Handles().mutex);
    request->limits = limits;
    return true;
}

// Applies to the one transfer thread that all sessions share, not to a single handle.
void SetTrustedAuthorities(std::string pemFile)
{
    TransferThread::Instance().SetTrustedAuthorities(std::move(pemFile));
}

} // namespace platform::net
