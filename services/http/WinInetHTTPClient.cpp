/*
 * Puts typed status callbacks over the shared request engine, which holds the requests. Policy
 * sets the engine's behaviour once, at construction; after that, submitting, cancelling and
 * lookups pass straight on to it. The engine deals in plain numbers that Policy took from
 * Status::Value, which is why they can be cast back.
 */
#include "services/http/WinInetHTTPClient.h"

namespace Trelin::Services::HTTP {

RequestPolicy WinInetHTTPClient::Policy()
{
    // The status table further down is positional: its entries must follow the order of
    // RequestPhase. Entry 0, for example, makes Waiting come out as Queued.
    RequestPolicy policy;
    policy.limit = 1;
    policy.readSize = kReadSize;
    policy.inflated = {u"gzip", u"deflate"};
    policy.acceptEncoding = u"gzip,deflate";
    policy.serverByConnectPort = false;
    // Redirects are followed by the platform and not reported, so that number is never used.
    policy.statusNumbers = {Status::Queued,    Status::Connecting, Status::ConnectingToServer, Status::ConnectedToServer,
                            Status::SendingRequest, Status::Receiving, Status::Completed, Status::Failed,
                            Status::Cancelled, Status::Cancelled};
    policy.reportsRedirects = false;
    // With a limit of 1, a request queued behind one that takes 10 seconds can start after about
    // 4, alongside it.
    policy.slotHold = kSlotHold;
    policy.alternatePathTimeoutMs = -1;
    policy.utf8Body = false;
    policy.answersCertificateRequest = false;
    return policy;
}

boost::intrusive_ptr<WinInetHTTPClient> WinInetHTTPClient::Instance()
{
    return RegisteredClient<WinInetHTTPClient>::Get();
}

WinInetHTTPClient::WinInetHTTPClient() : m_engine(Policy()) {}

WinInetHTTPClient::~WinInetHTTPClient() = default;

RequestID WinInetHTTPClient::SubmitRequest(const HttpRequest &request, StatusCallback statusCallback,
                                           HeadersCallback headersCallback, std::shared_ptr<std::ostream> body,
                                           std::int32_t)
{
    // Stays empty when the caller gave no status callback: wrapping an empty std::function would
    // throw std::bad_function_call at the first report.
    RequestEngine::ReportCallback report;
    if (statusCallback) {
        // The string and the last number of an engine report are dropped here; callers get the id
        // and status alone.
        report = [callback = std::move(statusCallback)](RequestID id, std::int32_t status,
                                                        const std::shared_ptr<const std::string> &, std::uint32_t) {
            callback(id, static_cast<Status::Value>(status));
        };
    }
    return m_engine.Submit(request, std::move(report), std::move(headersCallback), std::move(body));
}

void WinInetHTTPClient::SetRequestPriority(RequestID, std::int32_t)
{
    // Requests run in submission order: a priority changes nothing.
}

void WinInetHTTPClient::CancelRequest(RequestID id)
{
    m_engine.End(id);
}

void WinInetHTTPClient::CancelAllRequests()
{
    m_engine.EndAll();
}

void WinInetHTTPClient::SetLogChannel(boost::intrusive_ptr<Log::IScopedLog> log)
{
    m_engine.SetLog(std::move(log));
}

const Bstrlib::BString *WinInetHTTPClient::FindLastModified(const Bstrlib::BString &url) const
{
    return m_engine.FindLastModified(url);
}

Status::Value WinInetHTTPClient::GetRequestStatus(RequestID id) const
{
    return static_cast<Status::Value>(m_engine.GetStatus(id));
}

} // namespace Trelin::Services::HTTP
