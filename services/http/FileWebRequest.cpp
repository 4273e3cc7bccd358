/*
 * Joins a web request to the file stream that receives its body: the constructor hands the stream
 * to the request, OpenFile readies the file, and GetResponse pairs the finished answer with that
 * same stream.
 */
#include "services/http/FileWebRequest.h"

namespace Trelin::Services::HTTP {

FileWebRequest::FileWebRequest(boost::intrusive_ptr<WinInetHTTPClient> client, const lodrin::WebURL &url,
                               const Bstrlib::BString &path)
    : m_path(path), m_stream(std::make_shared<FileStream>())
{
    m_request = std::make_shared<WebRequest>(std::move(client), m_stream, url);
    m_request->GetRequest().limits = HttpRequest::DownloadLimits();
    m_request->GetRequest().readSize = kReadSize;
}

bool FileWebRequest::OpenFile()
{
    // Discard comes first, since Open works only when nothing is open.
    m_stream->Discard();
    m_opened = m_stream->Open(m_path);
    return m_opened;
}

std::shared_ptr<FileWebResponse> FileWebRequest::GetResponse() const
{
    const std::shared_ptr<WebResponse> response = m_request->GetResponse();
    if (!response)
        return nullptr;
    return std::make_shared<FileWebResponse>(*response, m_stream);
}

} // namespace Trelin::Services::HTTP
