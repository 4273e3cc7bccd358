/*
 * Holds a web request together with the memory stream that its body is written to, so a caller
 * submits here and later gets headers and body as one response.
 */
#pragma once
// A request whose body is collected in memory (at most MemoryStream::kLimit bytes).
#include <memory>

#include "foundation/RefCounted.h"
#include "services/http/MemoryWebResponse.h"
#include "services/http/WebRequest.h"

namespace Trelin::Services::HTTP {

class MemoryWebRequest : public RefCounted {
public:
    MemoryWebRequest(boost::intrusive_ptr<WinInetHTTPClient> client, const lodrin::WebURL &url);

    RequestID Submit(StatusCallback callback) { return m_request->Submit(std::move(callback)); }
    std::shared_ptr<MemoryWebResponse> GetResponse() const;
    WebRequest &GetWebRequest() noexcept { return *m_request; }
    const std::shared_ptr<MemoryStream> &GetStream() const noexcept { return m_stream; }

private:
    // Stays declared before m_request, whose initializer copies this pointer.
    std::shared_ptr<MemoryStream> m_stream;
    std::shared_ptr<WebRequest> m_request;
};

} // namespace Trelin::Services::HTTP
