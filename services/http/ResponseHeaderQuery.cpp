/*
 * Fills a ResponseHeaders from a WinINet request handle, with one query per header through a
 * shared stack buffer. The status code is asked first and gates the rest, so a handle that yields
 * none costs a single query.
 */
#include "services/http/ResponseHeaderQuery.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "platform/net/Internet.h"

namespace Trelin::Services::HTTP {

void QueryResponseHeaders(platform::net::HINTERNET request, ResponseHeaders &headers)
{
    namespace net = platform::net;
    using Bstrlib::BString;
    char16_t buffer[4096];
    auto query = [&](std::uint32_t level) -> std::optional<BString> {
        std::uint32_t length = sizeof buffer;
        std::uint32_t index = 0;
        if (!net::HttpQueryInfo(request, level, buffer, &length, &index))
            return std::nullopt;
        // WinINet counts the text in bytes without its terminator, so a reply of 48 bytes makes 24
        // UTF-16 units.
        return BString(std::u16string_view(buffer, length / 2));
    };
    const auto code = query(net::HTTP_QUERY_STATUS_CODE);
    if (!code)
        return;
    const auto value = code->toUInt();
    // A status that is no number or exceeds 16 bits becomes 0, yet the other headers are still
    // read.
    headers.statusCode = value && *value <= 0xFFFF ? static_cast<std::uint16_t>(*value) : 0;
    headers.contentType = query(net::HTTP_QUERY_CONTENT_TYPE);
    if (const auto length = query(net::HTTP_QUERY_CONTENT_LENGTH)) {
        const std::u16string_view text = length->view();
        // Nine digits reach at most 999999999, which fits an int32; "1000000000" is passed over.
        if (!text.empty() && text.size() <= 9 &&
            std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; }))
            headers.contentLength = static_cast<std::int32_t>(*length->toLong());
    }
    headers.setCookie = query(net::HTTP_QUERY_SET_COOKIE);
    headers.lastModified = query(net::HTTP_QUERY_LAST_MODIFIED);
    headers.contentDescription = query(net::HTTP_QUERY_CONTENT_DESCRIPTION);
    headers.contentEncoding = query(net::HTTP_QUERY_CONTENT_ENCODING);
    headers.eTag = query(net::HTTP_QUERY_ETAG);
    headers.contentRange = query(net::HTTP_QUERY_CONTENT_RANGE);
}

} // namespace Trelin::Services::HTTP
