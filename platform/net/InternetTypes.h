#pragma once
// Handles, numbers and records of the asynchronous HTTP interface as the system's
// HTTP clients call it. Status, error, flag, option and query numbers are the
// platform's, since the clients test them.
#include <cstdint>
#include <string>

namespace platform::net {

struct InternetObject; // never defined: a handle is a number in a pointer's clothing
using HINTERNET = InternetObject *;

// Given to the status callback of a handle, on the transfer thread (70 on the
// closing thread). The information bytes are valid during the call only.
using InternetStatusCallback = void (*)(HINTERNET handle, std::uintptr_t context, std::uint32_t status,
                                        const void *information, std::uint32_t length);

inline constexpr std::uint32_t INTERNET_STATUS_CONNECTING_TO_SERVER = 20; // server name
inline constexpr std::uint32_t INTERNET_STATUS_CONNECTED_TO_SERVER = 21;  // peer address
inline constexpr std::uint32_t INTERNET_STATUS_SENDING_REQUEST = 30;
inline constexpr std::uint32_t INTERNET_STATUS_RECEIVING_RESPONSE = 40;
inline constexpr std::uint32_t INTERNET_STATUS_RESPONSE_RECEIVED = 41;
inline constexpr std::uint32_t INTERNET_STATUS_CLOSING_CONNECTION = 50;
inline constexpr std::uint32_t INTERNET_STATUS_CONNECTION_CLOSED = 51;
inline constexpr std::uint32_t INTERNET_STATUS_HANDLE_CLOSING = 70;
inline constexpr std::uint32_t INTERNET_STATUS_REQUEST_COMPLETE = 100; // InternetAsyncResult
inline constexpr std::uint32_t INTERNET_STATUS_REDIRECT = 110;         // the new address, UTF-16

struct InternetAsyncResult {
    std::uintptr_t result = 0; // non-zero on success
    std::uint32_t error = 0;
};

// One buffer of an asynchronous read.
struct InternetBuffers {
    std::uint32_t structSize = 40;
    void *buffer = nullptr;
    std::uint32_t bufferLength = 0; // capacity before the read, bytes read after it
    // When set, the bytes come in this string instead of buffer (bufferLength is
    // still the most, and then the count): a piece as received is handed over by
    // exchange with the string, without a copy, and the string's storage takes
    // the next piece.
    std::string *piece = nullptr;
};

inline constexpr std::uint32_t ERROR_SUCCESS = 0;
inline constexpr std::uint32_t ERROR_INVALID_HANDLE = 6;
inline constexpr std::uint32_t ERROR_INVALID_PARAMETER = 87;
inline constexpr std::uint32_t ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr std::uint32_t ERROR_IO_PENDING = 997;
inline constexpr std::uint32_t ERROR_INTERNET_TIMEOUT = 12002;
inline constexpr std::uint32_t ERROR_INTERNET_INTERNAL_ERROR = 12004;
inline constexpr std::uint32_t ERROR_INTERNET_INVALID_URL = 12005;
inline constexpr std::uint32_t ERROR_INTERNET_NAME_NOT_RESOLVED = 12007;
inline constexpr std::uint32_t ERROR_INTERNET_INVALID_OPTION = 12009;
inline constexpr std::uint32_t ERROR_INTERNET_INCORRECT_HANDLE_STATE = 12019;
inline constexpr std::uint32_t ERROR_INTERNET_CANNOT_CONNECT = 12029;
inline constexpr std::uint32_t ERROR_INTERNET_CONNECTION_ABORTED = 12030;
inline constexpr std::uint32_t ERROR_INTERNET_CONNECTION_RESET = 12031;
inline constexpr std::uint32_t ERROR_INTERNET_CLIENT_AUTH_CERT_NEEDED = 12044;
inline constexpr std::uint32_t ERROR_INTERNET_INVALID_CA = 12045;
inline constexpr std::uint32_t ERROR_HTTP_HEADER_NOT_FOUND = 12150;
inline constexpr std::uint32_t ERROR_HTTP_INVALID_SERVER_RESPONSE = 12152;
inline constexpr std::uint32_t ERROR_HTTP_REDIRECT_FAILED = 12156;
inline constexpr std::uint32_t ERROR_INTERNET_SECURITY_CHANNEL_ERROR = 12157;

inline constexpr std::uint32_t INTERNET_OPEN_TYPE_DIRECT = 1;
inline constexpr std::uint32_t INTERNET_OPEN_TYPE_PROXY = 3;
inline constexpr std::uint32_t INTERNET_FLAG_ASYNC = 0x10000000;
inline constexpr std::uint32_t INTERNET_SERVICE_HTTP = 3;
inline constexpr std::uint16_t INTERNET_DEFAULT_HTTP_PORT = 80;
inline constexpr std::uint16_t INTERNET_DEFAULT_HTTPS_PORT = 443;

// Request flags.
inline constexpr std::uint32_t INTERNET_FLAG_SECURE = 0x00800000;
inline constexpr std::uint32_t INTERNET_FLAG_KEEP_CONNECTION = 0x00400000;
inline constexpr std::uint32_t INTERNET_FLAG_NO_COOKIES = 0x00080000;
inline constexpr std::uint32_t INTERNET_FLAG_NO_UI = 0x00000200;
inline constexpr std::uint32_t INTERNET_FLAG_NO_CACHE_WRITE = 0x04000000;
inline constexpr std::uint32_t INTERNET_FLAG_IGNORE_CERT_CN_INVALID = 0x00001000;
inline constexpr std::uint32_t INTERNET_FLAG_IGNORE_CERT_DATE_INVALID = 0x00002000;

inline constexpr std::uint32_t HTTP_ADDREQ_FLAG_ADD = 0x20000000;
inline constexpr std::uint32_t HTTP_ADDREQ_FLAG_REPLACE = 0x80000000;

inline constexpr std::uint32_t IRF_ASYNC = 1;

// Response header queries (the level of HttpQueryInfo).
inline constexpr std::uint32_t HTTP_QUERY_CONTENT_TYPE = 1;
inline constexpr std::uint32_t HTTP_QUERY_CONTENT_DESCRIPTION = 4;
inline constexpr std::uint32_t HTTP_QUERY_CONTENT_LENGTH = 5;
inline constexpr std::uint32_t HTTP_QUERY_LAST_MODIFIED = 11;
inline constexpr std::uint32_t HTTP_QUERY_STATUS_CODE = 19;
inline constexpr std::uint32_t HTTP_QUERY_CONTENT_ENCODING = 29;
inline constexpr std::uint32_t HTTP_QUERY_SET_COOKIE = 43;
inline constexpr std::uint32_t HTTP_QUERY_CONTENT_RANGE = 53;
inline constexpr std::uint32_t HTTP_QUERY_ETAG = 54;

// How long one request may take as a whole (redirects included) and how slowly
// its bytes may come, past which it ends with ERROR_INTERNET_TIMEOUT as an idle
// one does. Every request has an overall deadline; the rate floor is for large
// bodies, whose length no fixed deadline suits.
struct TransferLimits {
    std::uint32_t overallMs = 120000;
    // Fewer bytes than this a second over a whole window ends the request; 0: no floor.
    std::uint32_t minBytesPerSecond = 0;
    std::uint32_t rateWindowMs = 30000;
};

// Options of a request handle.
inline constexpr std::uint32_t INTERNET_OPTION_RECEIVE_TIMEOUT = 6;
inline constexpr std::uint32_t INTERNET_OPTION_SECURITY_FLAGS = 31;
inline constexpr std::uint32_t INTERNET_OPTION_SECURITY_SELECT_CLIENT_CERT = 47;

} // namespace platform::net
