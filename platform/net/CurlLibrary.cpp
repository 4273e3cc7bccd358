/*
 * Fills the table of libcurl function pointers once, on first use, and hands the same table to
 * every caller.
 */
#include "platform/net/CurlLibrary.h"

#include "platform/library/SystemLibrary.h"

namespace platform::net {

namespace {

CurlLibrary LoadCurl()
{
    const library::SystemLibrary library("libcurl.so.4", "network transfers", true);
    CurlLibrary curl{};
// For easy_init this binds the symbol "curl_easy_init" to curl.easy_init.
#define TRELIN_CURL_BIND(name) library.Bind("curl_" #name, curl.name);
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
