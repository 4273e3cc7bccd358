#include "platform/net/CurlLibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace platform::net {

namespace {

constexpr const char *kCurlSoname = "libcurl.so.4";

[[noreturn]] void FailToLoadCurl(const char *what)
{
    std::fprintf(stderr, "Trelin: cannot load %s for network transfers: %s\n", kCurlSoname, what ? what : "unknown error");
    std::abort();
}

template <class Function>
void BindCurl(void *handle, const char *name, Function &slot)
{
    void *symbol = dlsym(handle, name);
    if (!symbol)
        FailToLoadCurl(dlerror());
    slot = reinterpret_cast<Function>(symbol);
}

CurlLibrary LoadCurl()
{
    void *handle = dlopen(kCurlSoname, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        FailToLoadCurl(dlerror());
    CurlLibrary curl{};
    BindCurl(handle, "curl_global_init", curl.global_init);
    BindCurl(handle, "curl_free", curl.free);
    BindCurl(handle, "curl_slist_append", curl.slist_append);
    BindCurl(handle, "curl_slist_free_all", curl.slist_free_all);
    BindCurl(handle, "curl_easy_init", curl.easy_init);
    BindCurl(handle, "curl_easy_setopt", curl.easy_setopt);
    BindCurl(handle, "curl_easy_getinfo", curl.easy_getinfo);
    BindCurl(handle, "curl_easy_pause", curl.easy_pause);
    BindCurl(handle, "curl_easy_cleanup", curl.easy_cleanup);
    BindCurl(handle, "curl_multi_init", curl.multi_init);
    BindCurl(handle, "curl_multi_add_handle", curl.multi_add_handle);
    BindCurl(handle, "curl_multi_remove_handle", curl.multi_remove_handle);
    BindCurl(handle, "curl_multi_perform", curl.multi_perform);
    BindCurl(handle, "curl_multi_info_read", curl.multi_info_read);
    BindCurl(handle, "curl_multi_timeout", curl.multi_timeout);
    BindCurl(handle, "curl_multi_poll", curl.multi_poll);
    BindCurl(handle, "curl_multi_wakeup", curl.multi_wakeup);
    BindCurl(handle, "curl_multi_cleanup", curl.multi_cleanup);
    BindCurl(handle, "curl_share_init", curl.share_init);
    BindCurl(handle, "curl_share_setopt", curl.share_setopt);
    BindCurl(handle, "curl_share_cleanup", curl.share_cleanup);
    BindCurl(handle, "curl_url", curl.url);
    BindCurl(handle, "curl_url_set", curl.url_set);
    BindCurl(handle, "curl_url_get", curl.url_get);
    BindCurl(handle, "curl_url_cleanup", curl.url_cleanup);
    return curl;
}

} // namespace

const CurlLibrary &CurlLibrary::Get()
{
    static const CurlLibrary library = LoadCurl();
    return library;
}

} // namespace platform::net
