#pragma once
// A completed response whose body went to a file.
#include "services/http/FileStream.h"
#include "services/http/WebResponse.h"

namespace Trelin::Services::HTTP {

class FileWebResponse : public WebResponse {
public:
    FileWebResponse(const WebResponse &response, std::shared_ptr<FileStream> stream)
        : WebResponse(response), m_stream(std::move(stream))
    {
    }

    const std::shared_ptr<FileStream> &GetBody() const noexcept { return m_stream; }

private:
    std::shared_ptr<FileStream> m_stream;
};

} // namespace Trelin::Services::HTTP
