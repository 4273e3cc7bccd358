#pragma once
// The fields of the latest response of one libcurl transfer, read through
// libcurl's header interface (curl_easy_header). Only from the transfer thread,
// in or after the transfer's header callback.
#include <curl/curl.h>

#include "platform/net/IResponseFields.h"

namespace platform::net {

class CurlResponseFields : public IResponseFields {
public:
    explicit CurlResponseFields(CURL *easy) : m_easy(easy) {}

    int StatusCode() const override;
    std::optional<std::string> Field(std::string_view name) const override;

private:
    CURL *m_easy;
};

} // namespace platform::net
