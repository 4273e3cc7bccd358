/*
 * Gathers all that sets this client apart into one policy, hands it to the shared engine at
 * construction and forwards each call to that engine. The engine reports statuses as plain
 * numbers, and those numbers come from the policy, so the casts back to the typed status here and
 * the list in the policy must stay in step.
 */
#include "operators/dravik/CDravikHTTPClient.h"

namespace Trelin::Services::HTTP {

RequestPolicy CDravikHTTPClient::Policy()
{
    RequestPolicy policy;
    // The bootstrap's server takes one request at a time.
    policy.limit = 1;
    policy.readSize = kReadSize;
    policy.inflated = {u"zlib", u"gzip"};
    policy.serverByConnectPort = true;
    // The list is read by position, so two entries swapped would report one state as another.
    // Values are named, not counted up, because the numbering has gaps: 2 and 9 are unused.
    policy.statusNumbers = {DravikHTTPStatus::Waiting,           DravikHTTPStatus::WaitingForConnection,
                            DravikHTTPStatus::ConnectingToServer, DravikHTTPStatus::ConnectedToServer,
                            DravikHTTPStatus::SendingRequest,    DravikHTTPStatus::ReceivingResponse,
                            DravikHTTPStatus::Completed,         DravikHTTPStatus::Failed,
                            DravikHTTPStatus::Closed,            DravikHTTPStatus::Redirected};
    policy.reportsRedirects = true;
    policy.alternatePathTimeoutMs = kAlternatePathTimeoutMs;
    policy.utf8Body = true;
    policy.answersCertificateRequest = true;
    return policy;
}

boost::intrusive_ptr<CDravikHTTPClient> CDravikHTTPClient::Instance()
{
    return RegisteredClient<CDravikHTTPClient>::Get();
}

CDravikHTTPClient::CDravikHTTPClient() : m_engine(Policy()) {}

CDravikHTTPClient::~CDravikHTTPClient() = default;

RequestID CDravikHTTPClient::SubmitRequest(std::int32_t receiveTimeoutMs, const HttpRequest &request,
                                           DravikStatusCallback statusCallback, DravikHeadersCallback headersCallback,
                                           std::shared_ptr<std::ostream> body)
{
    RequestEngine::ReportCallback report;
    // An empty callback must leave the report empty too. Wrapped in the lambda it would look
    // callable to the engine, and calling it would throw std::bad_function_call.
    if (statusCallback) {
        report = [callback = std::move(statusCallback)](RequestID id, std::int32_t status,
                                                        const std::shared_ptr<const std::string> &data,
                                                        std::uint32_t length) {
            callback(id, static_cast<DravikHTTPStatus::Value>(status), data, length);
        };
    }
    return m_engine.Submit(request, std::move(report), std::move(headersCallback), std::move(body), receiveTimeoutMs);
}

void CDravikHTTPClient::Close(RequestID id)
{
    m_engine.End(id);
}

DravikHTTPStatus::Value CDravikHTTPClient::GetRequestStatus(RequestID id) const
{
    return static_cast<DravikHTTPStatus::Value>(m_engine.GetStatus(id));
}

} // namespace Trelin::Services::HTTP
