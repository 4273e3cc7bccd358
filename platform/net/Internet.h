#pragma once
// The asynchronous HTTP interface as the system's HTTP clients call it: a session
// handle (agent, proxy, status callback), a connection handle (server, port, user),
// and request handles that are sent once and then read. Transfers run on one
// process-wide thread (libcurl's multi interface); every step is reported to the
// session's status callback on that thread (see InternetTypes.h).
//
// A send answers false with ERROR_IO_PENDING, then INTERNET_STATUS_REQUEST_COMPLETE
// once the final response headers are in (or with the error). A read answers at
// once while received bytes wait (so a caller drains them in one go), true with
// length 0 at the end of the body, or false with ERROR_IO_PENDING and completes
// later with INTERNET_STATUS_REQUEST_COMPLETE. Bodies are passed on as the server
// sent them: no content decoding. Redirects are followed (http and https only, at
// most ten), each reported with INTERNET_STATUS_REDIRECT. TLS peers are always
// verified. A body cut after the headers reports INTERNET_STATUS_CLOSING_CONNECTION
// and INTERNET_STATUS_CONNECTION_CLOSED, and reads fail with the error.
// A request that outlives its overall deadline, brings no byte for its receive
// time-out or stays below its rate floor (SetTransferLimits) fails with
// ERROR_INTERNET_TIMEOUT, reported as any failure at that point is.
// After InternetCloseHandle returns, no callback for that handle runs; the closing
// call itself reports INTERNET_STATUS_HANDLE_CLOSING.
//
// Failures answer false or null and set the calling thread's last error.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/net/InternetTypes.h"

namespace platform::net {

std::uint32_t GetLastError();

// proxy: "host:port" (an HTTP proxy), or "http://", "socks4://", "socks4a://",
// "socks5://" or "socks5h://" followed by "host:port".
HINTERNET InternetOpen(std::u16string_view agent, std::uint32_t accessType, std::u16string_view proxy,
                       std::u16string_view proxyBypass, std::uint32_t flags);
// The previous callback. Handles made later from this one inherit it.
InternetStatusCallback InternetSetStatusCallback(HINTERNET session, InternetStatusCallback callback);
HINTERNET InternetConnect(HINTERNET session, std::u16string_view server, std::uint16_t port,
                          std::u16string_view user, std::u16string_view password, std::uint32_t service,
                          std::uint32_t flags, std::uintptr_t context);
// verb "GET", "POST" or "HEAD"; objectName the path with its query ("/a/b?c=d").
HINTERNET HttpOpenRequest(HINTERNET connection, std::u16string_view verb, std::u16string_view objectName,
                          std::u16string_view version, std::u16string_view referrer, const char16_t **acceptTypes,
                          std::uint32_t flags, std::uintptr_t context);
// Lines "Name: value" separated by CR LF. With HTTP_ADDREQ_FLAG_REPLACE a field of
// the same name is replaced. Fields that can only be what the transfer sends
// (Host, Content-Length, Transfer-Encoding, Connection) are refused.
bool HttpAddRequestHeaders(HINTERNET request, std::u16string_view headers, std::uint32_t modifiers);
// Once per request handle; the body bytes are copied.
bool HttpSendRequest(HINTERNET request, std::u16string_view headers, const void *body, std::uint32_t length);
bool InternetReadFileEx(HINTERNET request, InternetBuffers *buffers, std::uint32_t flags, std::uintptr_t context);
// The value as UTF-16 text without a terminator unit counted in length (bytes in
// and out). ERROR_INSUFFICIENT_BUFFER with the length needed, or
// ERROR_HTTP_HEADER_NOT_FOUND. index: only 0 (the first field of the name).
bool HttpQueryInfo(HINTERNET request, std::uint32_t level, char16_t *buffer, std::uint32_t *length,
                   std::uint32_t *index);
bool InternetCloseHandle(HINTERNET handle);

// INTERNET_OPTION_RECEIVE_TIMEOUT (milliseconds without a byte before the request
// fails with ERROR_INTERNET_TIMEOUT; default 30,000), INTERNET_OPTION_SECURITY_FLAGS
// (kept and answered, but never weakens verification) and
// INTERNET_OPTION_SECURITY_SELECT_CLIENT_CERT (0: go on without a certificate, the
// only choice here). Request handles only.
bool InternetSetOption(HINTERNET request, std::uint32_t option, std::uint32_t value);
bool InternetQueryOption(HINTERNET request, std::uint32_t option, std::uint32_t &value);
// Before the send: the request's overall deadline and rate floor (TransferLimits'
// defaults otherwise). ERROR_INVALID_PARAMETER for a zero deadline or window.
bool SetTransferLimits(HINTERNET request, const TransferLimits &limits);

// Test control: the certificate authorities that TLS peers are verified against
// (a PEM file, UTF-8 host path); empty returns to the system's.
void SetTrustedAuthorities(std::string pemFile);

} // namespace platform::net
