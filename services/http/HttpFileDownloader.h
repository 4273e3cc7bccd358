#pragma once
// Downloads one web resource into a file for page scripts: made with the source
// address, the target file and an optional context value, started and stopped,
// it reports the outcome once through OnCompletion (the downloader, a
// FileDownloadStatus value and the context). The body is written to a file of
// its own that replaces the target only on a 200 answer, so a failure, a 304 or
// a stop leaves the target as it was, and nothing of the body stays once the
// download has ended. UI thread only.
#include <memory>

#include <boost/intrusive_ptr.hpp>

#include "foundation/Event.h"
#include "foundation/LuaObjectRef.h"
#include "services/http/FileDownloadStatus.h"
#include "services/http/FileWebRequest.h"
#include "tavra/include/URL.h"
#include "tavra/include/WebURL.h"

namespace Trelin::Services::HTTP {

class HttpFileDownloader {
public:
    // Set by the script binding of the class.
    static void *s_pvSwigType;
    // No request yet.
    static constexpr RequestID kNoRequest = ~RequestID(0);

    HttpFileDownloader(const lodrin::WebURL &source, const lodrin::URL &target);
    HttpFileDownloader(const lodrin::WebURL &source, const lodrin::URL &target, const lodrin::LuaObjectRef &context);
    virtual ~HttpFileDownloader();
    HttpFileDownloader(const HttpFileDownloader &) = delete;
    HttpFileDownloader &operator=(const HttpFileDownloader &) = delete;

    // Where the file system has no unnamed files, a download ended with its process
    // (killed) leaves its named part file. The shell's start removes those of the
    // device root, once, on a thread of its own (the root may be large); a part
    // file that a live download holds, of this process or another, is locked, and
    // stays.
    static void SweepAbandonedParts();

    // Stops a running request first.
    virtual void StartDownload();
    // No event follows.
    virtual void StopDownload();
    virtual void HttpDownloadCallback(RequestID id, Status::Value status);

    RequestID GetRequestID() const noexcept { return m_requestId; }
    lodrin::WebURL GetWebURL() const { return m_source; }
    lodrin::URL GetFileURL() const { return m_target; }
    const lodrin::LuaObjectRef &GetContext() const noexcept { return m_context; }
    void SetContext(const lodrin::LuaObjectRef &context) { m_context = context; }
    bool GetOnlyDownloadIfModified() const;
    void SetOnlyDownloadIfModified(bool onlyIfModified);

    lodrin::event<void(HttpFileDownloader *, FileDownloadStatus::Value, lodrin::LuaObjectRef)> OnCompletion;

private:
    void DropFile();

    RequestID m_requestId = kNoRequest;
    lodrin::WebURL m_source;
    lodrin::URL m_target;
    lodrin::LuaObjectRef m_context;
    boost::intrusive_ptr<WinInetHTTPClient> m_client;
    std::shared_ptr<FileWebRequest> m_request;
};

} // namespace Trelin::Services::HTTP
