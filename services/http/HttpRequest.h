#pragma once
// What a caller asks of the HTTP client: a value, copied into each request record.
#include <cstdint>
#include <vector>

#include "foundation/BString.h"
#include "platform/net/InternetTypes.h"
#include "tavra/include/WebURL.h"

namespace Trelin::Services::HTTP {

struct HttpVerb {
    enum Value : std::int32_t { Get = 0, Post = 1, Head = 2 };
};

struct HttpRequest {
    // A page, feed or forecast reply is small: a minute carries one even over the
    // slow link (480 KB at 8 KB/s), and one that takes longer is failing.
    static constexpr platform::net::TransferLimits PageLimits() { return {60'000, 0, 30'000}; }
    // A file may be large, so no short deadline suits it: a download fails when it
    // brings less than 1 KB a second over half a minute (a dripping server), or
    // when it passes two hours (57 MB even at the slow link's 8 KB/s).
    static constexpr platform::net::TransferLimits DownloadLimits() { return {7'200'000, 1024, 30'000}; }

    HttpVerb::Value verb = HttpVerb::Get;
    lodrin::WebURL url;
    // Sent as its UTF-16 units, two bytes each, low byte first; empty: no body.
    Bstrlib::BString body;
    Bstrlib::BString referrer;
    // Empty: "Qxv HTTP Service".
    Bstrlib::BString userAgent;
    // Whole header lines ("Name: value\r\n"), sent as given.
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
    // Past these the request fails as a lost connection does.
    platform::net::TransferLimits limits = PageLimits();
    // The body bytes asked of the platform per read; 0: the client's own size.
    std::uint32_t readSize = 0;
};

} // namespace Trelin::Services::HTTP
