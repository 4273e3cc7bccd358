#pragma once

#include <curl/curl.h>

// Response fields are read with curl_easy_header, stable since 7.84 (Debian 12 has 7.88).
#if !defined(CURLH_HEADER) || LIBCURL_VERSION_NUM < 0x075400
#error "libcurl 7.84 or later is needed (curl_easy_header)"
#endif

// The libcurl functions the transfers call, each named without its "curl_".
#define TRELIN_CURL_FUNCTIONS(X) \
    X(global_init) \
    X(free) \
    X(slist_append) \
    X(slist_free_all) \
    X(easy_init) \
    X(easy_setopt) \
    X(easy_getinfo) \
    X(easy_header) \
    X(easy_pause) \
    X(easy_cleanup) \
    X(multi_init) \
    X(multi_add_handle) \
    X(multi_remove_handle) \
    X(multi_perform) \
    X(multi_info_read) \
    X(multi_timeout) \
    X(multi_poll) \
    X(multi_wakeup) \
    X(multi_cleanup) \
    X(share_init) \
    X(share_setopt) \
    X(share_cleanup) \
    X(url) \
    X(url_set) \
    X(url_get) \
    X(url_cleanup)

namespace platform::net {

// libcurl, loaded at the first transfer rather than at every program's start: with
// the TLS, Kerberos, LDAP and other libraries it pulls in, it is about a fifth of the
// shared libraries a program of ours would otherwise map before main. It stays
// loaded for the rest of the process.
struct CurlLibrary {
#define TRELIN_CURL_MEMBER(name) decltype(&::curl_##name) name;
    TRELIN_CURL_FUNCTIONS(TRELIN_CURL_MEMBER)
#undef TRELIN_CURL_MEMBER

    // The library, loaded on the first call. A system without it (a broken
    // installation: the package is a dependency) stops the program with a message,
    // as the dynamic loader did when the library was linked.
    static const CurlLibrary &Get();
};

} // namespace platform::net
