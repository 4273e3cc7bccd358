/*
 * Builds a request that writes into a memory stream and, once there is a response, returns a copy
 * of it joined to that stream.
 */
#include "services/http/MemoryWebRequest.h"

namespace Trelin::Services::HTTP {

MemoryWebRequest::MemoryWebRequest(boost::intrusive_ptr<WinInetHTTPClient> client, const lodrin::WebURL &url)
    : m_stream(std::make_shared<MemoryStream>()), m_request(std::make_shared<WebRequest>(std::move(client), m_stream, url))
{
}

std::shared_ptr<MemoryWebResponse> MemoryWebRequest::GetResponse() const
{
    const std::shared_ptr<WebResponse> response = m_request->GetResponse();
    if (!response)
        return nullptr;
    // Null until then; the body itself is not copied.
    return std::make_shared<MemoryWebResponse>(*response, m_stream);
}

} // namespace Trelin::Services::HTTP
