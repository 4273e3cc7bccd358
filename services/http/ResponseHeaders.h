#pragma once
// The response header values the HTTP client reads. Assignment replaces every
// field: a value absent in the source becomes absent in the target.
#include <cstdint>
#include <optional>

#include "foundation/BString.h"

namespace Trelin::Services::HTTP {

struct ResponseHeaders {
    std::uint16_t statusCode = 0; // 0: no status line could be read
    std::optional<std::int32_t> contentLength;
    std::optional<Bstrlib::BString> contentType;
    std::optional<Bstrlib::BString> contentDescription;
    std::optional<Bstrlib::BString> setCookie;
    std::optional<Bstrlib::BString> lastModified;
    std::optional<Bstrlib::BString> contentEncoding;
    std::optional<Bstrlib::BString> eTag;
    std::optional<Bstrlib::BString> contentRange;

    void Reset() { *this = ResponseHeaders(); }
};

} // namespace Trelin::Services::HTTP
