/*
 * Ties one client request to its caller. Submit hands the client two callbacks bound to this
 * object; they record the status and headers as reports arrive, and GetResponse pairs those
 * headers with the body stream.
 */
#include "services/http/WebRequest.h"

namespace Trelin::Services::HTTP {

WebRequest::WebRequest(boost::intrusive_ptr<WinInetHTTPClient> client, std::shared_ptr<std::ostream> body,
                       const lodrin::WebURL &url)
    : m_client(std::move(client)), m_body(std::move(body))
{
    m_request.url = url;
}

WebRequest::~WebRequest()
{
    // An id of 0 means never submitted, refused or already finished, so there is nothing to
    // cancel.
    if (m_status < Status::Completed && m_id != 0)
        m_client->CancelRequest(m_id);
}

RequestID WebRequest::Submit(StatusCallback callback)
{
    m_callback = std::move(callback);
    m_status = Status::Connecting;
    m_id = m_client->SubmitRequest(
        m_request, [this](RequestID id, Status::Value status) { OnStatus(id, status); },
        [this](RequestID id, const ResponseHeaders &headers) { OnHeaders(id, headers); }, m_body, m_priority);
    return m_id;
}

void WebRequest::OnStatus(RequestID id, Status::Value status)
{
    m_status = status;
    if (status > Status::Receiving)
        m_id = 0;
    // Last: the caller may destroy this request from its callback.
    if (m_callback) {
        // The copy keeps the callable alive while it runs, even if the call destroys this object
        // and m_callback with it.
        StatusCallback callback = m_callback;
        callback(id, status);
    }
}

void WebRequest::OnHeaders(RequestID, const ResponseHeaders &headers)
{
    m_headers = headers;
}

std::shared_ptr<WebResponse> WebRequest::GetResponse() const
{
    if (m_status != Status::Completed)
        return nullptr;
    return std::make_shared<WebResponse>(m_headers, m_body);
}

} // namespace Trelin::Services::HTTP
