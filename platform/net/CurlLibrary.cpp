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
#define TRELIN_CURL_BIND(name) BindCurl(handle, "curl_" #name, curl.name);
    TRELIN_CURL_FUNCTIONS(TRELIN_CURL_BIND)
#undef TRELIN_CURL_BIND
    return curl;
}

} // namespace

const CurlLibrary &CurlLibrary::Get()
{
    static const CurlLibrary library = LoadCurl();
    return library;
}

} // namespace platform::net
