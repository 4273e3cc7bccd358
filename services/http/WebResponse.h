#pragma once
// A completed response: a copy of its headers and the stream its body went to.
#include <memory>
#include <ostream>

#include "services/http/HttpStatus.h"
#include "services/http/ResponseHeaders.h"

namespace Trelin::Services::HTTP {

class WebResponse {
public:
    WebResponse(const ResponseHeaders &headers, std::shared_ptr<std::ostream> body)
        : m_headers(headers), m_body(std::move(body))
    {
    }
    virtual ~WebResponse() = default;

    ResponseHeaders GetHeaders() const { return m_headers; }
    Status::Value GetStatus() const noexcept { return Status::Completed; }

protected:
    ResponseHeaders m_headers;
    std::shared_ptr<std::ostream> m_body;
};

} // namespace Trelin::Services::HTTP
