#pragma once
// What a caller asks of the HTTP client: a value, copied into each request record.
#include <cstdint>
#include <vector>

#include "foundation/BString.h"
#include "tavra/include/WebURL.h"

namespace Trelin::Services::HTTP {

struct HttpVerb {
    enum Value : std::int32_t { Get = 0, Post = 1, Head = 2 };
};

struct HttpRequest {
    HttpVerb::Value verb = HttpVerb::Get;
    lodrin::WebURL url;
    // Sent as its UTF-16 units, two bytes each, low byte first; empty: no body.
    Bstrlib::BString body;
    Bstrlib::BString referrer;
    // Empty: "Qxv HTTP Service".
    Bstrlib::BString userAgent;
    // Whole header lines for clients that send them; the main client does not.
    std::vector<Bstrlib::BString> extraHeaders;
    bool firstFlag = true;
    bool allowCookies = true;
    bool keepConnection = false;
    bool fourthFlag = true;
    // Send the Last-Modified value the client remembers for this address.
    bool onlyIfModified = false;
    bool sixthFlag = true;
    bool useRange = false;
    std::int32_t rangeStart = 0;
    std::int32_t rangeEnd = 0; // 0: up to the end
    // A range is asked for only with a value here.
    Bstrlib::BString ifRange;
    // Sent in place of any remembered Last-Modified value.
    Bstrlib::BString ifModifiedSince;
};

} // namespace Trelin::Services::HTTP
