/*
 * Posts the device's identities as a form to an https address and turns the HTTP client's progress
 * into bootstrap statuses and a completion event. The constructor reads the identities once; Start
 * replaces any running request, and the client's callbacks then drive OnStatus and OnCompletion
 * until Stop. A redirect is reported as text through OnCompletion and silences the later events of
 * that request. The remaining functions are independent helpers that check for a connection, judge
 * a file's age and bring a network up.
 */
#include "operators/dravik/CDravikBootstrap.h"

#include <cstring>
#include <vector>

#include "foundation/DebugPrint.h"
#include "operators/dravik/EmulatedIdentitySource.h"
#include "platform/clock/LocalTime.h"
#include "platform/fs/File.h"
#include "platform/net/ConnectionDetails.h"
#include "platform/net/ConnectionManager.h"
#include "platform/text/Utf.h"
#include "services/common/Time.h"
#include "services/http/WinInetHTTPClient.h"

namespace Trelin::Services::DravikBootstrap {
namespace {

using Bstrlib::BString;
using HTTP::DravikHTTPStatus;
namespace net = platform::net;

// Percent-encodes the UTF-8 bytes of the value, leaving only letters, digits and - . _ ~ as they
// are. A blank becomes %20, not a plus sign; "é" is the two bytes C3 A9 and becomes %C3%A9. The
// loop variable is unsigned so that the shift by four yields an index from 0 to 15.
void AppendEncoded(std::string &out, const BString &value)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const unsigned char c : platform::text::ToUtf8(value.view())) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        }
    }
}

// Connections the first-start page asked for stay up for the rest of the process.
std::vector<net::HCONNECTION> &ForcedConnections()
{
    static std::vector<net::HCONNECTION> connections;
    return connections;
}

} // namespace

// The identities are copied out here, so later changes in the source are not seen by this object.
// A null source selects the emulated one. The log goes to the shared WinInet client, not to this
// object alone; a null log leaves that client's channel as it is.
CDravikBootstrap::CDravikBootstrap(boost::intrusive_ptr<Log::IScopedLog> log, IDeviceIdentitySource *identities)
    : m_client(HTTP::CDravikHTTPClient::Instance()), m_body(std::make_shared<HTTP::MemoryStream>())
{
    if (identities) {
        m_identities = identities->Read();
    } else {
        EmulatedIdentitySource emulated;
        m_identities = emulated.Read();
    }
    boost::intrusive_ptr<HTTP::WinInetHTTPClient> main = HTTP::WinInetHTTPClient::Instance();
    if (log)
        main->SetLogChannel(std::move(log));
}

CDravikBootstrap::~CDravikBootstrap()
{
    // The request's callbacks name this object: none may outlive it.
    Stop();
}

// Encoding keeps the result plain ASCII and stops a value from adding fields of its own. With
// "A1", "+1" and "u@h" the body is MEID=A1&MSISDN=%2B1&NAI=u%40h, 29 characters.
std::string CDravikBootstrap::FormBody(const DeviceIdentities &identities)
{
    std::string body = "MEID=";
    AppendEncoded(body, identities.meid);
    body += "&MSISDN=";
    AppendEncoded(body, identities.msisdn);
    body += "&NAI=";
    AppendEncoded(body, identities.nai);
    return body;
}

void CDravikBootstrap::SetStatus(DravikBootstrapStatus::Value status)
{
    // Stored before the event is raised, so the member already holds the new status while handlers
    // run.
    m_status = status;
    OnStatus.invoke(status);
}

void CDravikBootstrap::Start(const BString &url)
{
    // Comes before the address check, so even a refused address ends the previous request.
    Stop();
    const lodrin::WebURL address(url);
    if (address.GetType() != lodrin::URLType::Https || address.GetServer().length() == 0) {
        // The identities go to the operator's secure server only.
        DebugPrint(u"[CDravikBootstrap::Start] refused an address that is not https\n");
        SetStatus(DravikBootstrapStatus::Error);
        return;
    }
    m_request = HTTP::HttpRequest();
    m_request.verb = HTTP::HttpVerb::Post;
    m_request.url = address;
    const std::string form = FormBody(m_identities);
    m_request.body = BString(platform::text::FromUtf8(form));
    BString length;
    // The character count equals the byte count only because the form is pure ASCII; unencoded
    // text here would make the header wrong.
    length.format(u"Content-Length: %d\r\n", static_cast<int>(form.size()));
    m_request.extraHeaders = {BString(u"Content-Type: application/x-www-form-urlencoded\r\n"), length};
    m_request.userAgent = BString(u"Mozilla/4.0");
    m_redirected = false;
    // A fresh stream for each request keeps bytes of an earlier response out of this one.
    m_body = std::make_shared<HTTP::MemoryStream>();
    m_requestId = m_client->SubmitRequest(
        m_timeout, m_request,
        [this](HTTP::RequestID id, DravikHTTPStatus::Value status, const std::shared_ptr<const std::string> &data,
               std::uint32_t length) { HandleRequestStatus(id, status, data, length); },
        [this](HTTP::RequestID id, const HTTP::ResponseHeaders &headers) { HandleResponseHeaders(id, headers); },
        m_body);
}

void CDravikBootstrap::Stop()
{
    // Id 0 means no request. Completion does not reset the id, so a finished request is still
    // closed by the next Stop or Start.
    if (m_requestId == 0)
        return;
    m_client->Close(m_requestId);
    m_requestId = 0;
    m_redirected = false;
    // Set directly, not through SetStatus, so stopping raises no status event.
    m_status = DravikBootstrapStatus::Idle;
}

void CDravikBootstrap::HandleRequestStatus(HTTP::RequestID, DravikHTTPStatus::Value status,
                                           const std::shared_ptr<const std::string> &data, std::uint32_t length)
{
    DravikBootstrapStatus::Value mapped;
    switch (status) {
    case DravikHTTPStatus::Waiting:
    case DravikHTTPStatus::WaitingForConnection:
        mapped = DravikBootstrapStatus::Idle;
        break;
    case DravikHTTPStatus::ConnectingToServer:
        mapped = DravikBootstrapStatus::Connecting;
        break;
    case DravikHTTPStatus::ConnectedToServer:
        mapped = DravikBootstrapStatus::Connected;
        break;
    case DravikHTTPStatus::SendingRequest:
        mapped = DravikBootstrapStatus::SendingRequest;
        break;
    case DravikHTTPStatus::ReceivingResponse:
        mapped = DravikBootstrapStatus::ReceiveResponse;
        break;
    case DravikHTTPStatus::Completed:
        // Completion is announced through OnCompletion, not OnStatus. After a redirect the status
        // still changes, but no second completion is raised, because the redirect has already used
        // that event.
        m_status = DravikBootstrapStatus::Completed;
        if (!m_redirected)
            OnCompletion.invoke(BString(u"Closed"));
        return;
    case DravikHTTPStatus::Failed:
        mapped = DravikBootstrapStatus::Error;
        break;
    case DravikHTTPStatus::Closed:
        mapped = DravikBootstrapStatus::Closed;
        break;
    case DravikHTTPStatus::Redirected: {
        // The length counts 16-bit units while data holds bytes: a length of 20 needs at least 40
        // bytes. A missing, empty or short address is dropped without any event.
        if (!data || length == 0 || data->size() < std::size_t(length) * 2)
            return;
        std::u16string location(length, u'\0');
        std::memcpy(location.data(), data->data(), std::size_t(length) * 2);
        m_status = DravikBootstrapStatus::Redirect;
        m_redirected = true;
        // Handed on as text: nothing here follows or opens it.
        OnCompletion.invoke(BString(location));
        return;
    }
    default:
        mapped = DravikBootstrapStatus::Unknown;
        break;
    }
    // Once the redirect has been handed on, later progress or failure of the same request changes
    // neither the status nor the listeners.
    if (m_redirected)
        return;
    SetStatus(mapped);
}

void CDravikBootstrap::HandleResponseHeaders(HTTP::RequestID, const HTTP::ResponseHeaders &headers)
{
    // Any code but 200 counts as an error, even another success code such as 204. A redirect
    // already reported is left alone.
    if (!m_redirected && headers.statusCode != 200)
        SetStatus(DravikBootstrapStatus::Error);
}

// Looks only at connections that already exist and starts none. One of the four listed types with
// an address is enough; other types do not count even when they have one.
bool CDravikBootstrap::IsOnline()
{
    for (const net::ConnectionDetail &detail : net::ConnMgrQueryDetailedStatus()) {
        const bool counted = detail.type == net::CM_CONNTYPE_NIC || detail.type == net::CM_CONNTYPE_BLUETOOTH ||
                             detail.type == net::CM_CONNTYPE_UNIMODEM || detail.type == net::CM_CONNTYPE_PC;
        if (counted && detail.hasAddress)
            return true;
    }
    return false;
}

// Answers true when the file cannot be opened, has no write time, or was written more than 60
// minutes ago: a gap of 60 gives false, 61 gives true.
bool CDravikBootstrap::IsUpdated(const BString &path)
{
    platform::fs::File file;
    if (!file.Open(path.view(), platform::fs::File::Mode::Read))
        return true;
    const std::uint64_t written = file.LastWriteTime();
    file.Close();
    if (written == 0)
        return true;
    const Time then = Time::FromFileTime(written);
    const Time now = Time::FromFileTime(platform::clock::GetSystemTimeAsFileTime());
    return Time::GetMinutesBetweenTheseTwoTimes(then, now) > 60;
}

// Tries the four destinations in order and stops at the first that connects. Each attempt blocks
// for up to 60000 ms, so a call where all fail can take about four minutes.
int CDravikBootstrap::ConnectToNetwork()
{
    const net::Guid destinations[] = {net::IID_DestNetInternet, net::IID_DestNetCorp, net::IID_DestNetWAP,
                                      net::IID_DestNetSecureWAP};
    for (const net::Guid &destination : destinations) {
        net::ConnectionInfo info;
        // Tells the connection manager that the destination field is filled in.
        info.params = net::CONNMGR_PARAM_GUIDDESTNET;
        info.flags = 31;
        info.priority = net::CONNMGR_PRIORITY_USERINTERACTIVE;
        info.destination = destination;
        net::HCONNECTION handle = nullptr;
        std::uint32_t status = 0;
        if (net::ConnMgrEstablishConnectionSync(info, handle, 60000, status) == net::S_OK && handle &&
            status == net::CONNMGR_STATUS_CONNECTED) {
            // Keeping the handle is what holds the connection open after this function returns.
            ForcedConnections().push_back(handle);
            return DravikBootstrapStatus::Connected;
        }
    }
    return DravikBootstrapStatus::Disconnected;
}

} // namespace Trelin::Services::DravikBootstrap
