/*
 * Holds the state of one HTTP request between the thread that runs the transfer and the callers
 * that read it. Start moves it from idle to sending, the final header block to receiving, and
 * OnFinished to finished; a redirect stays in sending and goes round again. Body bytes go straight
 * to a waiting read or into a queue of pieces that Read drains, with a pause when the queue grows
 * too long. One mutex guards all of it and is held while the status callback runs. TimedOut and
 * Deadline judge the clocks that the other steps reset.
 */
#include "platform/net/Transfer.h"

#include <algorithm>
#include <cstring>

#include "platform/text/CodePage.h"
#include "platform/text/Utf.h"

namespace platform::net {
namespace {

constexpr unsigned kLatin1 = 28591;

// UTF-8 when the bytes are valid UTF-8, else Latin-1: a server's header text may be either.
std::u16string HeaderText(std::string_view bytes)
{
    // Without an output buffer this only tests the bytes. A lone byte E9, say, is not valid UTF-8
    // and becomes U+00E9 by the Latin-1 path.
    if (text::DecodeMultiByte(nullptr, bytes.data(), bytes.size(), 0) >= 0)
        return text::FromUtf8(bytes);
    std::u16string out;
    text::AppendCodePage(out, kLatin1, bytes);
    return out;
}

} // namespace

Transfer::Transfer(HINTERNET handle, InternetStatusCallback callback, std::uintptr_t context)
    : m_handle(handle), m_callback(callback), m_context(context)
{
}

// Called with m_mutex held. Close takes the same mutex, so from another thread it waits for a
// running callback, and none starts after it. The information often points to a caller's local, so
// it dies with the call.
void Transfer::Notify(std::uint32_t status, const void *information, std::uint32_t length)
{
    if (m_callback && !m_closed)
        m_callback(m_handle, m_context, status, information, length);
}

bool Transfer::Start(TransferSettings settings)
{
    std::lock_guard lock(m_mutex);
    // Only an idle transfer starts, which makes a second send on the same handle fail.
    if (m_closed || m_phase != Phase::Idle)
        return false;
    m_settings = std::move(settings);
    m_phase = Phase::Sending;
    m_lastActivity = std::chrono::steady_clock::now();
    // Never moved again, not even by a redirect, so the overall deadline covers the whole chain of
    // requests.
    m_started = m_lastActivity;
    m_windowStart = m_lastActivity;
    m_windowBytes = 0;
    return true;
}

bool Transfer::Read(InternetBuffers &buffers, std::uint32_t &error, bool &resume)
{
    resume = false;
    std::lock_guard lock(m_mutex);
    if (m_closed) {
        error = ERROR_INVALID_HANDLE;
        return false;
    }
    // One read may wait at a time, and none before the final headers are in.
    if (m_phase == Phase::Idle || m_phase == Phase::Sending || m_pendingRead) {
        error = ERROR_INTERNET_INCORRECT_HANDLE_STATE;
        return false;
    }
    if (!buffers.piece && !buffers.buffer && buffers.bufferLength != 0) {
        error = ERROR_INVALID_PARAMETER;
        return false;
    }
    // Waiting bytes come before the error and end checks, so what arrived before a cut is still
    // delivered.
    if (Buffered() > 0) {
        buffers.bufferLength = static_cast<std::uint32_t>(Take(buffers));
        // Resuming only below kResumeBelow, not as soon as there is room, avoids a stop and start
        // for each piece. m_resumeAsked keeps further reads from asking again until TakeResume has
        // run.
        if (m_paused && !m_resumeAsked && Buffered() < kResumeBelow) {
            m_resumeAsked = true;
            resume = true;
        }
        return true;
    }
    if (m_bodyError != 0) {
        error = m_bodyError;
        return false;
    }
    if (m_bodyDone) {
        buffers.bufferLength = 0;
        return true;
    }
    // Only the address is kept: the caller's record and its buffer must stay alive until the read
    // completes or is dropped by Close or a failed transfer.
    m_pendingRead = &buffers;
    error = ERROR_IO_PENDING;
    return false;
}

std::optional<std::u16string> Transfer::Query(std::uint32_t level, std::uint32_t &error) const
{
    std::lock_guard lock(m_mutex);
    if (m_closed) {
        error = ERROR_INVALID_HANDLE;
        return std::nullopt;
    }
    if (m_phase == Phase::Idle || m_phase == Phase::Sending) {
        error = ERROR_INTERNET_INCORRECT_HANDLE_STATE;
        return std::nullopt;
    }
    // A send that failed before its final headers leaves the code 0 and no values, so every query
    // then ends in "not found".
    if (level == HTTP_QUERY_STATUS_CODE && m_statusCode != 0)
        return text::FromUtf8(std::to_string(m_statusCode));
    for (const auto &[known, value] : m_values) {
        if (known == level)
            return value;
    }
    error = ERROR_HTTP_HEADER_NOT_FOUND;
    return std::nullopt;
}

bool Transfer::Close()
{
    std::lock_guard lock(m_mutex);
    if (m_closed)
        return false;
    m_closed = true;
    // A waiting read is forgotten without a completion, and its buffer is not touched again.
    m_pendingRead = nullptr;
    m_body.clear();
    // The swap gives the storage back, where clear() could keep it.
    std::string().swap(m_spare);
    m_bodyRead = 0;
    m_buffered = 0;
    return true;
}

bool Transfer::IsClosed() const
{
    std::lock_guard lock(m_mutex);
    return m_closed;
}

void Transfer::OnConnecting(std::string_view server)
{
    std::lock_guard lock(m_mutex);
    // A view need not end in a terminator; the copy does, and the reported length counts it.
    const std::string text(server);
    Notify(INTERNET_STATUS_CONNECTING_TO_SERVER, text.c_str(), static_cast<std::uint32_t>(text.size() + 1));
}

void Transfer::OnConnected(std::string_view address)
{
    std::lock_guard lock(m_mutex);
    const std::string text(address);
    Notify(INTERNET_STATUS_CONNECTED_TO_SERVER, text.c_str(), static_cast<std::uint32_t>(text.size() + 1));
    Notify(INTERNET_STATUS_SENDING_REQUEST, nullptr, 0);
}

bool Transfer::OnHeaderLine(std::string_view line, const IResponseFields &fields)
{
    std::lock_guard lock(m_mutex);
    m_lastActivity = std::chrono::steady_clock::now();
    if (m_phase != Phase::Sending)
        return true; // trailers after the body: nothing the caller reads
    // Taken before Add changes the state. Any accepted line that finds no status must be a status
    // line, so this marks the start of each response, interim ones included.
    const bool first = !m_headers.HasStatus();
    const ResponseHeaderBlock::Line result = m_headers.Add(line);
    if (result == ResponseHeaderBlock::Line::Refused) {
        m_headerRefused = true;
        return false;
    }
    if (first)
        Notify(INTERNET_STATUS_RECEIVING_RESPONSE, nullptr, 0);
    if (result != ResponseHeaderBlock::Line::End)
        return true;

    const int code = fields.StatusCode();
    if (code < 200) {
        m_headers.Clear(); // an interim response; the real one follows
        return true;
    }
    if (code == 301 || code == 302 || code == 303 || code == 307 || code == 308) {
        // A redirect code without a usable Location is passed to the caller as an ordinary final
        // response. With one, the phase stays at sending, so the caller sees no completion yet.
        if (auto location = fields.Field("Location"); location && !location->empty()) {
            m_redirect = std::move(*location);
            m_redirectCode = code;
            m_discardBody = true;
            return true;
        }
    }
    m_statusCode = code;
    m_values.clear();
    for (const auto &[level, name] : ResponseHeaderBlock::Fields()) {
        if (const auto value = fields.Field(name))
            m_values.emplace_back(level, HeaderText(*value));
    }
    // Set before the completion is reported, because Query and Read refuse while the phase is
    // still sending.
    m_phase = Phase::Receiving;
    const std::uint32_t received = 0;
    Notify(INTERNET_STATUS_RESPONSE_RECEIVED, &received, sizeof received);
    const InternetAsyncResult done{1, 0};
    Notify(INTERNET_STATUS_REQUEST_COMPLETE, &done, sizeof done);
    return true;
}

Transfer::Body Transfer::OnBody(const char *data, std::size_t size)
{
    std::lock_guard lock(m_mutex);
    m_lastActivity = std::chrono::steady_clock::now();
    // Unwanted bytes, such as a redirect's body, are dropped but still count towards the rate
    // floor, as the server did send them.
    if (m_closed || m_discardBody || m_phase != Phase::Receiving) {
        m_windowBytes += size;
        return Body::Taken;
    }
    if (Buffered() >= kPauseAbove) {
        m_paused = true;
        return Body::Pause; // handed again on resume: not counted yet
    }
    m_windowBytes += size;
    if (size > 0 && m_pendingRead && m_pendingRead->bufferLength > 0 && Buffered() == 0) {
        // A reader waits with an empty queue: its buffer takes what fits straight
        // from the library's, without a stop in a piece of the queue on the way.
        InternetBuffers &buffers = *m_pendingRead;
        // With 10 bytes received and room for 4, the reader gets 4 and the other 6 are queued for
        // the next read.
        const std::size_t direct = std::min<std::size_t>(size, buffers.bufferLength);
        if (buffers.piece)
            buffers.piece->assign(data, direct);
        else
            std::memcpy(buffers.buffer, data, direct);
        buffers.bufferLength = static_cast<std::uint32_t>(direct);
        // Cleared before the report, so that the finished read no longer blocks a new one.
        m_pendingRead = nullptr;
        if (direct < size)
            Queue(data + direct, size - direct);
        const InternetAsyncResult done{1, 0};
        Notify(INTERNET_STATUS_REQUEST_COMPLETE, &done, sizeof done);
        return Body::Taken;
    }
    if (size > 0)
        Queue(data, size);
    FillPendingRead();
    return Body::Taken;
}

void Transfer::FillPendingRead()
{
    if (!m_pendingRead)
        return;
    InternetBuffers &buffers = *m_pendingRead;
    if (Buffered() > 0) {
        buffers.bufferLength = static_cast<std::uint32_t>(Take(buffers));
    } else if (m_bodyDone) {
        buffers.bufferLength = 0;
    } else {
        return;
    }
    m_pendingRead = nullptr;
    const InternetAsyncResult done{1, 0};
    Notify(INTERNET_STATUS_REQUEST_COMPLETE, &done, sizeof done);
}

void Transfer::Queue(const char *data, std::size_t size)
{
    m_buffered += size;
    // Small pieces gather into blocks, so that a reader handed pieces takes a
    // block at a time.
    if (!m_body.empty() && m_body.back().size() + size <= kBlock) {
        m_body.back().append(data, size);
        return;
    }
    // In the storage of a piece read before, when there is one.
    std::string piece;
    piece.swap(m_spare);
    piece.reserve(std::max(size, kBlock));
    piece.assign(data, size);
    m_body.push_back(std::move(piece));
}

// The queue must not be empty. In string form at most one piece is taken per read, even if more
// would fit. A fresh 10-byte piece goes whole into a limit of 16; with a limit of 4, 4 bytes are
// copied, m_bodyRead becomes 4 and the other 6 are copied later.
std::size_t Transfer::Take(InternetBuffers &buffers)
{
    if (!buffers.piece)
        return Take(buffers.buffer, buffers.bufferLength);
    std::string &out = *buffers.piece;
    std::string &front = m_body.front();
    const std::size_t rest = front.size() - m_bodyRead;
    if (m_bodyRead == 0 && rest <= buffers.bufferLength) {
        // The piece itself goes; the reader's string, in its place, is kept for the next.
        out.swap(front);
        // The front slot now holds the reader's old string. It becomes the spare, and the former
        // spare is freed by the pop.
        m_spare.swap(front);
        m_body.pop_front();
        m_buffered -= rest;
        return rest;
    }
    const std::size_t taken = std::min<std::size_t>(rest, buffers.bufferLength);
    out.assign(front, m_bodyRead, taken);
    m_bodyRead += taken;
    if (m_bodyRead == front.size()) {
        m_body.pop_front();
        m_bodyRead = 0;
    }
    m_buffered -= taken;
    return taken;
}

// Unlike the string form, this crosses pieces: with pieces of 5 and 10 bytes and a count of 8, it
// takes 5, drops that piece, takes 3 more and leaves m_bodyRead at 3.
std::size_t Transfer::Take(void *out, std::size_t count)
{
    char *to = static_cast<char *>(out);
    std::size_t taken = 0;
    while (taken < count && !m_body.empty()) {
        const std::string &piece = m_body.front();
        const std::size_t part = std::min(count - taken, piece.size() - m_bodyRead);
        std::memcpy(to + taken, piece.data() + m_bodyRead, part);
        taken += part;
        m_bodyRead += part;
        if (m_bodyRead == piece.size()) {
            m_body.pop_front();
            m_bodyRead = 0;
        }
    }
    m_buffered -= taken;
    return taken;
}

std::optional<std::string> Transfer::RedirectLocation() const
{
    std::lock_guard lock(m_mutex);
    return m_discardBody ? m_redirect : std::nullopt;
}

// Prepares the next request of the chain. On false the phase is still sending, so a following
// OnFinished completes the send with an error.
bool Transfer::Redirect(const std::string &url, bool otherServer)
{
    std::lock_guard lock(m_mutex);
    if (m_closed || ++m_redirects > kMaxRedirects)
        return false;
    // As browsers do: a 303, and a POST answered by 301 or 302, continue as GET.
    if (m_redirectCode == 303 || (m_settings.method == "POST" && (m_redirectCode == 301 || m_redirectCode == 302))) {
        if (m_settings.method != "HEAD")
            m_settings.method = "GET";
        m_settings.body.clear();
    }
    // A body that goes with the redirect (307, 308) never leaves TLS for clear text.
    auto secure = [](const std::string &address) {
        // Setting bit 0x20 folds case, so "HTTPS:" matches as "https:" does.
        return address.size() >= 6 && (address[0] | 0x20) == 'h' && (address[1] | 0x20) == 't' &&
               (address[2] | 0x20) == 't' && (address[3] | 0x20) == 'p' && (address[4] | 0x20) == 's' &&
               address[5] == ':';
    };
    // Must come after the change to GET, which empties the body, and before m_settings.url is
    // overwritten, as it compares the old address with the new.
    if (!m_settings.body.empty() && secure(m_settings.url) && !secure(url))
        return false;
    // The user name and password were given for the first server and are not carried to another.
    if (otherServer) {
        m_settings.username.clear();
        m_settings.password.clear();
    }
    m_settings.url = url;
    m_headers.Clear();
    m_redirect.reset();
    m_redirectCode = 0;
    m_discardBody = false;
    m_lastActivity = std::chrono::steady_clock::now();
    std::u16string wide = text::FromUtf8(url);
    wide.push_back(u'\0');
    // The length is in bytes with the terminator: an address of 9 characters reports 20.
    Notify(INTERNET_STATUS_REDIRECT, wide.data(), static_cast<std::uint32_t>(wide.size() * sizeof(char16_t)));
    return true;
}

void Transfer::Complete(std::uint32_t error)
{
    const InternetAsyncResult result{error == 0 ? 1u : 0u, error};
    Notify(INTERNET_STATUS_REQUEST_COMPLETE, &result, sizeof result);
}

void Transfer::OnFinished(std::uint32_t error)
{
    std::lock_guard lock(m_mutex);
    if (m_phase == Phase::Finished)
        return;
    if (m_phase == Phase::Sending) {
        // The send never completed: it completes now, with the error.
        m_phase = Phase::Finished;
        m_bodyDone = true;
        // A transfer can end without a transport error and still bring no final header block; that
        // must not look like success.
        Complete(error != 0 ? error : ERROR_HTTP_INVALID_SERVER_RESPONSE);
        return;
    }
    m_phase = Phase::Finished;
    if (error == 0) {
        m_bodyDone = true;
        // A read waits only while the queue is empty, so here it completes with length 0, the end
        // of the body.
        FillPendingRead();
        return;
    }
    // Cut after the headers: the connection went, which is the report; a waiting
    // read is dropped and later reads see the error.
    m_bodyError = error;
    m_pendingRead = nullptr;
    Notify(INTERNET_STATUS_CLOSING_CONNECTION, nullptr, 0);
    Notify(INTERNET_STATUS_CONNECTION_CLOSED, nullptr, 0);
}

// Lets the caller tell a transfer stopped by OnHeaderLine for a bad header block from one that
// failed by itself.
std::uint32_t Transfer::RefusedError() const
{
    std::lock_guard lock(m_mutex);
    return m_headerRefused ? ERROR_HTTP_INVALID_SERVER_RESPONSE : 0;
}

// Hands over the request that Read raised, once. The clocks restart here, or a long pause would
// count as idle time as soon as m_paused is off.
bool Transfer::TakeResume()
{
    std::lock_guard lock(m_mutex);
    if (!m_resumeAsked)
        return false;
    m_resumeAsked = false;
    m_paused = false;
    m_lastActivity = std::chrono::steady_clock::now();
    // The time spent paused was the reader's, not the server's.
    m_windowStart = m_lastActivity;
    m_windowBytes = 0;
    return true;
}

// Not a pure question: a rate window that passes is closed and a new one begun, so the floor is
// judged afresh for each window.
bool Transfer::TimedOut(std::chrono::steady_clock::time_point now)
{
    using std::chrono::milliseconds;
    std::lock_guard lock(m_mutex);
    if (m_phase == Phase::Finished)
        return false;
    if (now >= m_started + milliseconds(m_settings.limits.overallMs))
        return true;
    // While paused, no bytes can come, so the idle and rate checks rest; the overall deadline
    // above still holds.
    if (m_paused)
        return false;
    if (now > m_lastActivity + milliseconds(m_settings.receiveTimeoutMs))
        return true;
    const TransferLimits &limits = m_settings.limits;
    if (limits.minBytesPerSecond != 0 && now >= m_windowStart + milliseconds(limits.rateWindowMs)) {
        // 1,000 bytes a second over 30,000 ms asks for 30,000 bytes. The product is taken in 64
        // bits, since 200,000 times 30,000 would already overflow 32.
        const std::uint64_t floor = std::uint64_t(limits.minBytesPerSecond) * limits.rateWindowMs / 1000;
        if (m_windowBytes < floor)
            return true;
        m_windowStart = now;
        m_windowBytes = 0;
    }
    return false;
}

// The earliest moment at which TimedOut has something to judge, by the same rules: only the
// overall deadline while paused, and the rate window only when a floor is set.
std::chrono::steady_clock::time_point Transfer::Deadline() const
{
    using std::chrono::milliseconds;
    std::lock_guard lock(m_mutex);
    auto next = m_started + milliseconds(m_settings.limits.overallMs);
    if (m_paused)
        return next;
    next = std::min(next, m_lastActivity + milliseconds(m_settings.receiveTimeoutMs));
    if (m_settings.limits.minBytesPerSecond != 0)
        next = std::min(next, m_windowStart + milliseconds(m_settings.limits.rateWindowMs));
    return next;
}

} // namespace platform::net
