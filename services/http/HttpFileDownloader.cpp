#include "services/http/HttpFileDownloader.h"

#include <mutex>
#include <string>
#include <thread>

#include "foundation/DebugPrint.h"
#include "platform/fs/ConfinedPath.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/fs/UnnamedReplacementFile.h"

namespace Trelin::Services::HTTP {

void HttpFileDownloader::SweepAbandonedParts()
{
    // Joined at the process's end, before what it logs through is gone; a root
    // walked by then is small.
    static std::once_flag once;
    static std::jthread sweep;
    std::call_once(once, [] {
        sweep = std::jthread([root = platform::fs::DeviceRoot()] {
            if (const int removed = platform::fs::UnnamedReplacementFile::SweepParts(root))
                DebugPrint(u"[HttpFileDownloader] part files of ended downloads removed: %d", removed);
        });
    });
}

void *HttpFileDownloader::s_pvSwigType = nullptr;

HttpFileDownloader::HttpFileDownloader(const lodrin::WebURL &source, const lodrin::URL &target)
    : HttpFileDownloader(source, target, lodrin::LuaObjectRef())
{
}

HttpFileDownloader::HttpFileDownloader(const lodrin::WebURL &source, const lodrin::URL &target,
                                       const lodrin::LuaObjectRef &context)
    : m_source(source), m_target(target), m_context(context), m_client(WinInetHTTPClient::Instance())
{
    // A target outside the device root (through ".." or a link) is not opened, as the
    // io service's file operations refuse it: the download then fails.
    const Bstrlib::BString path = m_target.ToString();
    std::string host;
    const bool confined = path.length() > 0 && platform::fs::ConfinedHostPath(path.view(), host);
    m_request = std::make_shared<FileWebRequest>(m_client, m_source, confined ? path : Bstrlib::BString());
    m_request->GetWebRequest().GetRequest().onlyIfModified = false;
}

// A script may collect a downloader whose request still runs: the client must
// not call back into it afterwards.
HttpFileDownloader::~HttpFileDownloader()
{
    StopDownload();
}

void HttpFileDownloader::DropFile()
{
    // A download that ended without its file in place leaves nothing beside the target.
    m_request->GetFileStream().Discard();
}

void HttpFileDownloader::StartDownload()
{
    StopDownload();
    // Each attempt writes a file of its own; one that cannot be made fails the
    // request when its body comes.
    m_request->OpenFile();
    m_requestId = m_request->GetWebRequest().Submit(
        [this](RequestID id, Status::Value status) { HttpDownloadCallback(id, status); });
}

void HttpFileDownloader::StopDownload()
{
    m_client->CancelRequest(m_requestId);
    DropFile();
}

bool HttpFileDownloader::GetOnlyDownloadIfModified() const
{
    return m_request->GetWebRequest().GetRequest().onlyIfModified;
}

void HttpFileDownloader::SetOnlyDownloadIfModified(bool onlyIfModified)
{
    m_request->GetWebRequest().GetRequest().onlyIfModified = onlyIfModified;
}

void HttpFileDownloader::HttpDownloadCallback(RequestID, Status::Value status)
{
    FileDownloadStatus::Value result;
    if (status == Status::Completed) {
        const std::shared_ptr<FileWebResponse> response = m_request->GetResponse();
        const int code = response ? response->GetHeaders().statusCode : 0;
        if (code == 200) {
            // The new file takes the target's place only now, whole.
            if (m_request->GetFileStream().Commit()) {
                DebugPrint(u"HttpDownloadCallback: File Downloaded!");
                result = FileDownloadStatus::Success;
            } else {
                DebugPrint(u"HttpDownloadCallback: File could not be written");
                result = FileDownloadStatus::Failed;
            }
        } else if (code == 304) {
            DebugPrint(u"HttpDownloadCallback: File Not Modified!");
            DropFile();
            result = FileDownloadStatus::NotModified;
        } else {
            DebugPrint(u"HttpDownloadCallback: Invalid Response");
            DropFile();
            result = FileDownloadStatus::Failed;
        }
    } else if (status >= Status::Failed) {
        // A body the target file refused ends the request as failed too, though
        // the server answered in full: the log names the file, not the server.
        if (!m_request->IsFileOpen() || m_request->GetFileStream().bad())
            DebugPrint(u"HttpDownloadCallback: File could not be written: %ls",
                       static_cast<const char16_t *>(m_target.ToString()));
        else
            DebugPrint(u"HttpDownloadCallback: HTTP Status Error");
        DropFile();
        result = FileDownloadStatus::Failed;
    } else {
        return;
    }
    OnCompletion.invoke(this, result, m_context);
}

} // namespace Trelin::Services::HTTP
