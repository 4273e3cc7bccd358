/*
 * Adds to a copied response a share in the stream that holds its body, so the bytes can outlive
 * the request.
 */
#pragma once
// A completed response whose body is in memory.
#include "services/http/MemoryStream.h"
#include "services/http/WebResponse.h"

namespace Trelin::Services::HTTP {

class MemoryWebResponse : public WebResponse {
public:
    MemoryWebResponse(const WebResponse &response, std::shared_ptr<MemoryStream> stream)
        : WebResponse(response), m_stream(std::move(stream))
    {
    }

    const std::shared_ptr<MemoryStream> &GetBody() const noexcept { return m_stream; }

private:
    // The stream the request wrote to, not a snapshot.
    std::shared_ptr<MemoryStream> m_stream;
};

} // namespace Trelin::Services::HTTP
