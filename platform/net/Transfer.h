#pragma once
// The state of one sent request, shared between the caller's thread (reads,
// header queries, closing) and the transfer thread (what arrives). Received body
// bytes wait here until read; above kPauseAbove the transfer pauses until reads
// bring it below kResumeBelow, so a slow reader holds bounded memory.
// Every status callback runs with the state's lock held, and closing takes that
// lock, so no callback runs for a closed request.
#include <chrono>
#include <deque>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/net/IResponseFields.h"
#include "platform/net/InternetTypes.h"
#include "platform/net/ResponseHeaderBlock.h"

namespace platform::net {

struct TransferSettings {
    std::string url; // absolute http or https
    std::string method = "GET";
    std::vector<std::string> headers; // "Name: value"
    std::string body;
    std::string userAgent;
    std::string referrer;
    std::string proxy; // libcurl's form; empty for none
    std::string username;
    std::string password;
    bool cookies = true;
    std::uint32_t receiveTimeoutMs = 30000;
    std::uint32_t connectTimeoutMs = 30000;
    TransferLimits limits;
    std::uint64_t maxBytesPerSecond = 0; // 0: as fast as it comes
};

class Transfer {
public:
    static constexpr std::size_t kPauseAbove = 256 * 1024;
    static constexpr std::size_t kResumeBelow = 128 * 1024;
    static constexpr int kMaxRedirects = 10;
    // Waiting pieces smaller than this gather into one of this size.
    static constexpr std::size_t kBlock = 64 * 1024;

    Transfer(HINTERNET handle, InternetStatusCallback callback, std::uintptr_t context);

    HINTERNET Handle() const noexcept { return m_handle; }

    // --- the caller's side ---
    // False when the request was sent before or closed.
    bool Start(TransferSettings settings);
    // True with bytes, or with length 0 at the end; false with the error
    // (ERROR_IO_PENDING: completes later). resume tells the caller to wake the
    // transfer thread, which then resumes a paused transfer.
    bool Read(InternetBuffers &buffers, std::uint32_t &error, bool &resume);
    std::optional<std::u16string> Query(std::uint32_t level, std::uint32_t &error) const;
    // Answers whether this call closed it.
    bool Close();
    bool IsClosed() const;

    // --- the transfer thread ---
    const TransferSettings &Settings() const noexcept { return m_settings; }
    void OnConnecting(std::string_view server);
    void OnConnected(std::string_view address);
    // False: the server's header block is refused and the transfer must stop.
    // fields: what the library read of the response, taken when the block ends.
    bool OnHeaderLine(std::string_view line, const IResponseFields &fields);
    enum class Body { Taken, Pause };
    Body OnBody(const char *data, std::size_t size);
    // After a transfer ended without error: the Location of a redirect to follow.
    std::optional<std::string> RedirectLocation() const;
    // Turns the request to the absolute address (reported as INTERNET_STATUS_REDIRECT)
    // for the transfer to run again; false past kMaxRedirects or when closed.
    // otherServer drops the credentials, which belong to the first server only.
    bool Redirect(const std::string &url, bool otherServer);
    // The transfer is over: error 0 for success.
    void OnFinished(std::uint32_t error);
    // The error of a transfer whose header block was refused, else 0.
    std::uint32_t RefusedError() const;
    // For the transfer thread's loop: a resume was asked for (clears it).
    bool TakeResume();
    // Whether the transfer is past its overall deadline, its receive time-out
    // without a byte, or a rate window below its floor. A paused transfer waits
    // for its reader, so only the overall deadline runs meanwhile.
    bool TimedOut(std::chrono::steady_clock::time_point now);
    // When TimedOut must look next.
    std::chrono::steady_clock::time_point Deadline() const;

private:
    enum class Phase { Idle, Sending, Receiving, Finished };

    void Notify(std::uint32_t status, const void *information, std::uint32_t length);
    void Complete(std::uint32_t error);
    void FillPendingRead();
    std::size_t Buffered() const { return m_buffered; }
    // Keeps bytes for the reader: at the end of the last piece where it has room.
    void Queue(const char *data, std::size_t size);
    // Takes waiting bytes as the read asks (up to its length; into its piece, when
    // it gives one, the first waiting piece whole where it fits); the count taken.
    std::size_t Take(InternetBuffers &buffers);
    // Takes up to count waiting bytes into out; the count taken.
    std::size_t Take(void *out, std::size_t count);

    const HINTERNET m_handle;
    const InternetStatusCallback m_callback;
    const std::uintptr_t m_context;

    mutable std::mutex m_mutex;
    TransferSettings m_settings;
    Phase m_phase = Phase::Idle;
    bool m_closed = false;
    ResponseHeaderBlock m_headers;
    // The final response's status and fields (by query level), as UTF-16.
    int m_statusCode = 0;
    std::vector<std::pair<std::uint32_t, std::u16string>> m_values;
    bool m_headerRefused = false;
    bool m_discardBody = false;
    std::optional<std::string> m_redirect;
    int m_redirectCode = 0;
    int m_redirects = 0;
    // Received bytes in the pieces they came in; the first one read from m_bodyRead.
    std::deque<std::string> m_body;
    std::size_t m_bodyRead = 0;
    std::size_t m_buffered = 0;
    // A piece's storage handed back by a reader, for the next one to come.
    std::string m_spare;
    bool m_bodyDone = false;
    std::uint32_t m_bodyError = 0;
    InternetBuffers *m_pendingRead = nullptr;
    bool m_paused = false;
    bool m_resumeAsked = false;
    std::chrono::steady_clock::time_point m_lastActivity;
    std::chrono::steady_clock::time_point m_started;
    std::chrono::steady_clock::time_point m_windowStart;
    std::uint64_t m_windowBytes = 0;
};

} // namespace platform::net
