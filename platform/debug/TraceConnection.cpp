/*
 * Streams queued bytes to a loopback TCP peer from a thread of its own. Send copies data into
 * m_queue under m_mutex and wakes Run, which connects, takes the messages out in order and sends
 * them with the lock released. The one condition variable, m_changed, signals both new data and
 * changes of state. Run finishes through Close after a failed connect, a failed send or a stop,
 * and nothing connects again afterwards.
 */
#include "platform/debug/TraceConnection.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::debug {
namespace {

// The address to connect to, filled only for loopback hosts.
bool LoopbackAddress(const std::string &host, uint16_t port, sockaddr_storage &address, socklen_t &length)
{
    std::memset(&address, 0, sizeof address);
    in_addr v4{};
    in6_addr v6{};
    // localhost is replaced by a numeric address, and inet_pton accepts only numeric text, so
    // other host names are refused without a lookup.
    const std::string text = host == "localhost" ? "127.0.0.1" : host;
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1) {
        if ((ntohl(v4.s_addr) >> 24) != 127)
            return false;
        auto &in = reinterpret_cast<sockaddr_in &>(address);
        in.sin_family = AF_INET;
        in.sin_port = htons(port);
        in.sin_addr = v4;
        length = sizeof in;
        return true;
    }
    if (inet_pton(AF_INET6, text.c_str(), &v6) == 1) {
        if (!IN6_IS_ADDR_LOOPBACK(&v6))
            return false;
        auto &in = reinterpret_cast<sockaddr_in6 &>(address);
        in.sin6_family = AF_INET6;
        in.sin6_port = htons(port);
        in.sin6_addr = v6;
        length = sizeof in;
        return true;
    }
    return false;
}

} // namespace

bool TraceConnection::IsLoopback(const std::string &host)
{
    sockaddr_storage address;
    socklen_t length = 0;
    return LoopbackAddress(host, 0, address, length);
}

TraceConnection::TraceConnection(const std::string &host, uint16_t port, size_t limit) : m_limit(limit)
{
    // No thread is started for such a host. The connection is Closed from the outset, and each
    // Send just counts a drop.
    if (!IsLoopback(host)) {
        m_state = State::Closed;
        m_closed.store(true, std::memory_order_release);
        return;
    }
    m_thread = std::jthread([this, host, port](std::stop_token stop) { Run(std::move(stop), host, port); });
    m_stop = m_thread.get_stop_token();
}

TraceConnection::~TraceConnection()
{
    // Messages queued before the stop are still sent, because Run leaves its loop only on an empty
    // queue or a failed send. The join can therefore wait on a slow peer.
    if (m_thread.joinable()) {
        m_thread.request_stop();
        m_thread.join();
    }
}

bool TraceConnection::Send(const void *data, size_t size)
{
    {
        std::lock_guard lock(m_mutex);
        // m_pending never exceeds m_limit, so the subtraction cannot wrap. With a limit of 100 and
        // 80 pending, 20 more bytes are accepted and 21 are dropped.
        if (m_state == State::Closed || m_stop.stop_requested() || size > m_limit - m_pending) {
            // Counts messages, not bytes, as Close does for what is left in the queue.
            ++m_dropped;
            return false;
        }
        m_queue.emplace_back(static_cast<const char *>(data), size);
        m_pending += size;
    }
    m_changed.notify_all();
    return true;
}

TraceConnection::State TraceConnection::GetState() const
{
    std::lock_guard lock(m_mutex);
    return m_state;
}

TraceConnection::State TraceConnection::WaitUntilSettled() const
{
    std::unique_lock lock(m_mutex);
    // Closed ends the wait as well as Connected, so the caller has to look at the returned state.
    m_changed.wait(lock, [this] { return m_state != State::Connecting; });
    return m_state;
}

size_t TraceConnection::Pending() const
{
    std::lock_guard lock(m_mutex);
    return m_pending;
}

size_t TraceConnection::Dropped() const
{
    std::lock_guard lock(m_mutex);
    return m_dropped;
}

// Needs the lock held and returns with it held, but releases it around the notification so that
// woken threads can take the mutex. Messages still queued are added to the dropped count.
void TraceConnection::Close(std::unique_lock<std::mutex> &lock)
{
    m_socket.Reset();
    m_dropped += m_queue.size();
    m_queue.clear();
    m_pending = 0;
    m_state = State::Closed;
    m_closed.store(true, std::memory_order_release);
    lock.unlock();
    m_changed.notify_all();
    lock.lock();
}

void TraceConnection::Run(std::stop_token stop, std::string host, uint16_t port)
{
    sockaddr_storage address;
    socklen_t length = 0;
    // The constructor has already accepted this host, so the result is not tested; this call is
    // the one that fills in the real port.
    LoopbackAddress(host, port, address, length);
    io::UniqueFd socket(::socket(address.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const int fd = socket.Get();
    bool connected = false;
    if (fd >= 0) {
        // A peer that stops reading holds a send for at most this long, then the
        // stream counts as lost.
        const timeval timeout{5, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        int result;
        do
            result = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), length);
        while (result != 0 && errno == EINTR);
        connected = result == 0;
    }

    std::unique_lock lock(m_mutex);
    // fd remains usable after the move, since m_socket keeps the same descriptor open until Close.
    m_socket = std::move(socket);
    if (!connected) {
        Close(lock);
        return;
    }
    m_state = State::Connected;
    lock.unlock();
    m_changed.notify_all();
    lock.lock();

    for (;;) {
        // A stop request ends this wait too. While messages remain the predicate is true and the
        // wait returns at once, so the queue is drained before the loop ends.
        m_changed.wait(lock, stop, [this] { return !m_queue.empty(); });
        if (m_queue.empty())
            break;  // stopping with nothing left to send
        std::string bytes = std::move(m_queue.front());
        m_queue.pop_front();
        lock.unlock();
        const bool sent = io::UniqueFd::SendAll(fd, bytes.data(), bytes.size());
        lock.lock();
        // Subtracted only after the send, so a message in flight, though already out of the queue,
        // still counts against the limit.
        m_pending -= bytes.size();
        if (!sent)
            break;
    }
    Close(lock);
}

} // namespace platform::debug
