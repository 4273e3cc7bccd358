// Script classes "HttpFileDownloader" and "FileDownloadStatus": file downloads
// that a page script starts and hears the end of through OnCompletion.
#include "foundation/ILuaEvent.h"
#include "foundation/SwigBinding.h"
#include "services/http/HttpFileDownloader.h"
#include "swig/OpaqueValue.h"
#include "swig/core/trelinluabindings.h"

#include <cstdint>

namespace {

using namespace lodrin::swig;
using Trelin::Services::HTTP::FileDownloadStatus;
using Trelin::Services::HTTP::HttpFileDownloader;

// A request's identifier reaches scripts as an opaque 64-bit value.
struct RequestIdValue {
    std::uint64_t value;
};

const TypeDeclaration<RequestIdValue> s_requestId(Trelin::swig::CoreModule(),
                                                  "unsigned __int64 *|Trelin::Services::HTTP::RequestID *");

int GetRequestID(lua_State *L)
{
    return Guard(L, [L]() -> int {
        const HttpFileDownloader *self = SelfArg<HttpFileDownloader>(L);
        Trelin::swig::PushOpaqueCopy(L, RequestIdValue{self->GetRequestID()}, Type<RequestIdValue>::descriptor);
        return 1;
    });
}

// The context value; nil when there is none, it is gone, or it lives in another state.
int GetContext(lua_State *L)
{
    return Guard(L, [L]() -> int {
        const HttpFileDownloader *self = SelfArg<HttpFileDownloader>(L);
        const lodrin::LuaObjectRef &context = self->GetContext();
        lua_State *home = context.GetState();
        if (home && lua_topointer(home, LUA_REGISTRYINDEX) == lua_topointer(L, LUA_REGISTRYINDEX))
            lua_rawgeti(L, LUA_REGISTRYINDEX, context.GetHolder()->reference);
        else
            lua_pushnil(L);
        return 1;
    });
}

// The flag is written into the request and never read back: scripts have always
// been answered false.
bool GetOnlyDownloadIfModified(HttpFileDownloader &) { return false; }

lodrin::detail::ILuaEvent *GetOnCompletion(HttpFileDownloader &self) { return &self.OnCompletion.GetScriptFace(); }

const ClassBinding<HttpFileDownloader> s_downloader(Trelin::swig::CoreModule(), {
    .name = "HttpFileDownloader",
    .pretty = "Trelin::Services::HTTP::HttpFileDownloader *",
    .constructor = Overloads<"new_HttpFileDownloader",
                             New<HttpFileDownloader, const lodrin::WebURL &, const lodrin::URL &>,
                             New<HttpFileDownloader, const lodrin::WebURL &, const lodrin::URL &, lodrin::LuaObjectRef>>,
    .destructor = DeleteObject<HttpFileDownloader>,
    .methods = {
        {"StartDownload", Method<&HttpFileDownloader::StartDownload>},
        {"StopDownload", Method<&HttpFileDownloader::StopDownload>},
        {"GetRequestID", &GetRequestID},
        {"GetWebURL", Method<&HttpFileDownloader::GetWebURL>},
        {"GetFileURL", Method<&HttpFileDownloader::GetFileURL>},
        {"GetContext", &GetContext},
        {"SetContext", Method<&HttpFileDownloader::SetContext>},
        {"GetOnlyDownloadIfModified", Function<&GetOnlyDownloadIfModified>},
        {"SetOnlyDownloadIfModified", Method<&HttpFileDownloader::SetOnlyDownloadIfModified>},
    },
    .attributes = {
        {"Context", &GetContext, Method<&HttpFileDownloader::SetContext>},
        {"OnlyDownloadIfModified", Function<&GetOnlyDownloadIfModified>,
         Method<&HttpFileDownloader::SetOnlyDownloadIfModified>},
        {"OnCompletion", Function<&GetOnCompletion>, nullptr},
    },
    .scriptType = &HttpFileDownloader::s_pvSwigType,
});

const ClassBinding<FileDownloadStatus> s_status(Trelin::swig::CoreModule(), {
    .name = "FileDownloadStatus",
    .pretty = "Trelin::Services::HTTP::FileDownloadStatus *",
});

} // namespace

// Linking this function brings the registrations above into the program.
void Trelin::swig::LinkHttpFileDownloaderBinding() {}
