#include "platform/net/CurlLibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace platform::net {

namespace {

constexpr const char *kLibrary = "libcurl.so.4";

[[noreturn]] void Fail(const char *what)
{
    std::fprintf(stderr, "Trelin: cannot load %s for network transfers: %s\n", kLibrary, what ? what : "unknown error");
    std::abort();
}

template <class Function>
void Bind(void *handle, const char *name, Function &slot)
{
    void *symbol = dlsym(handle, name);
    if (!symbol)
        Fail(dlerror());
    slot = reinterpret_cast<Function>(symbol);
}

CurlLibrary Load()
{
    void *handle = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        Fail(dlerror());
    CurlLibrary curl{};
    Bind(handle, "curl_global_init", curl.global_init);
    Bind(handle, "curl_free", curl.free);
    Bind(handle, "curl_slist_append", curl.slist_append);
    Bind(handle, "curl_slist_free_all", curl.slist_free_all);
    Bind(handle, "curl_easy_init", curl.easy_init);
    Bind(handle, "curl_easy_setopt", curl.easy_setopt);
    Bind(handle, "curl_easy_getinfo", curl.easy_getinfo);
    Bind(handle, "curl_easy_pause", curl.easy_pause);
    Bind(handle, "curl_easy_cleanup", curl.easy_cleanup);
    Bind(handle, "curl_multi_init", curl.multi_init);
    Bind(handle, "curl_multi_add_handle", curl.multi_add_handle);
    Bind(handle, "curl_multi_remove_handle", curl.multi_remove_handle);
    Bind(handle, "curl_multi_perform", curl.multi_perform);
    Bind(handle, "curl_multi_info_read", curl.multi_info_read);
    Bind(handle, "curl_multi_timeout", curl.multi_timeout);
    Bind(handle, "curl_multi_poll", curl.multi_poll);
    Bind(handle, "curl_multi_wakeup", curl.multi_wakeup);
    Bind(handle, "curl_multi_cleanup", curl.multi_cleanup);
    Bind(handle, "curl_share_init", curl.share_init);
    Bind(handle, "curl_share_setopt", curl.share_setopt);
    Bind(handle, "curl_share_cleanup", curl.share_cleanup);
    Bind(handle, "curl_url", curl.url);
    Bind(handle, "curl_url_set", curl.url_set);
    Bind(handle, "curl_url_get", curl.url_get);
    Bind(handle, "curl_url_cleanup", curl.url_cleanup);
    return curl;
}

} // namespace

const CurlLibrary &CurlLibrary::Get()
{
    static const CurlLibrary library = Load();
    return library;
}

} // namespace platform::net
