#include "platform/net/CurlResponseFields.h"

#include "platform/net/CurlLibrary.h"

namespace platform::net {

int CurlResponseFields::StatusCode() const
{
    long code = 0;
    if (CurlLibrary::Get().easy_getinfo(m_easy, CURLINFO_RESPONSE_CODE, &code) != CURLE_OK)
        return 0;
    return static_cast<int>(code);
}

std::optional<std::string> CurlResponseFields::Field(std::string_view name) const
{
    const std::string key(name);
    curl_header *header = nullptr;
    // Index 0: the first field of the name; -1: the latest response of the transfer.
    if (CurlLibrary::Get().easy_header(m_easy, key.c_str(), 0, CURLH_HEADER, -1, &header) != CURLHE_OK || !header)
        return std::nullopt;
    return std::string(header->value ? header->value : "");
}

} // namespace platform::net
