#pragma once
// A request whose body goes to a file. The body is written to a file of its own
// and takes the target's place only when the owner commits it (FileStream), so
// the target is left as it was until then.
#include <cstdint>
#include <memory>

#include "services/http/FileWebResponse.h"
#include "services/http/WebRequest.h"

namespace Trelin::Services::HTTP {

class FileWebRequest {
public:
    // A file may be large: its body is read in blocks that the stream writes as
    // they come, not in the client's small chunks, each a call into the platform.
    // As large as a piece the transfer receives, so a waiting read takes it whole.
    static constexpr std::uint32_t kReadSize = 131072;

    // The file is made by OpenFile, for each attempt.
    FileWebRequest(boost::intrusive_ptr<WinInetHTTPClient> client, const lodrin::WebURL &url,
                   const Bstrlib::BString &path);

    std::shared_ptr<FileWebResponse> GetResponse() const;
    WebRequest &GetWebRequest() noexcept { return *m_request; }
    FileStream &GetFileStream() noexcept { return *m_stream; }
    // A new, empty file for the body (what an earlier attempt left is dropped);
    // IsFileOpen tells whether that worked, until the next OpenFile.
    bool OpenFile();
    bool IsFileOpen() const noexcept { return m_opened; }

private:
    Bstrlib::BString m_path;
    std::shared_ptr<FileStream> m_stream;
    std::shared_ptr<WebRequest> m_request;
    bool m_opened = false;
};

} // namespace Trelin::Services::HTTP
