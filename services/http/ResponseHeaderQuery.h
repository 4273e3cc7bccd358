#pragma once
// The response header values the HTTP clients read, asked of a request handle
// whose response headers arrived.
#include "platform/net/InternetTypes.h"
#include "services/http/ResponseHeaders.h"

namespace Trelin::Services::HTTP {

// Leaves headers as they are when no status can be read. Only a plain decimal
// Content-Length counts; anything else is no length.
void QueryResponseHeaders(platform::net::HINTERNET request, ResponseHeaders &headers);

} // namespace Trelin::Services::HTTP
