#pragma once
// One request submitted to the HTTP client, with the stream its body goes to. It
// follows the statuses the client reports, keeps the last response headers, and
// cancels its request when destroyed before a final status, so no report reaches
// a destroyed request.
#include <memory>
#include <ostream>

#include <boost/intrusive_ptr.hpp>

#include "services/http/WebResponse.h"
#include "services/http/WinInetHTTPClient.h"

namespace Trelin::Services::HTTP {

class WebRequest {
public:
    WebRequest(boost::intrusive_ptr<WinInetHTTPClient> client, std::shared_ptr<std::ostream> body,
               const lodrin::WebURL &url);
    ~WebRequest();
    WebRequest(const WebRequest &) = delete;
    WebRequest &operator=(const WebRequest &) = delete;

    RequestID Submit(StatusCallback callback);
    void OnStatus(RequestID id, Status::Value status);
    void OnHeaders(RequestID id, const ResponseHeaders &headers);
    // After Completed: the headers and the body stream; before: null.
    std::shared_ptr<WebResponse> GetResponse() const;

    HttpRequest &GetRequest() noexcept { return m_request; }
    Status::Value GetStatus() const noexcept { return m_status; }
    RequestID GetRequestID() const noexcept { return m_id; }
    const ResponseHeaders &GetHeaders() const noexcept { return m_headers; }
    WinInetHTTPClient &GetClient() const noexcept { return *m_client; }

private:
    boost::intrusive_ptr<WinInetHTTPClient> m_client;
    Status::Value m_status = Status::Connecting;
    HttpRequest m_request;
    std::shared_ptr<std::ostream> m_body;
    std::int32_t m_priority = 2;
    RequestID m_id = 0;
    StatusCallback m_callback;
    ResponseHeaders m_headers;
};

} // namespace Trelin::Services::HTTP
