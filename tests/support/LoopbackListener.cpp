/*
 * Holds two descriptors, a listening socket and at most one accepted peer, and does blocking reads
 * and writes on that peer. Accept replaces the peer, and Read, ReadUntil and Write use it until
 * ClosePeer or the next Accept. While there is no peer m_peer is -1: reads then give an empty
 * string and Write returns false.
 */
#include "tests/support/LoopbackListener.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {
namespace {

// The zeroed address asks for port 0, so the kernel picks a free one and getsockname reads it
// back. The caller owns the returned descriptor.
int Bound(uint16_t &port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("LoopbackListener: no socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        ::close(fd);
        throw std::runtime_error("LoopbackListener: cannot bind to 127.0.0.1");
    }
    port = ntohs(address.sin_port);
    return fd;
}

} // namespace

LoopbackListener::LoopbackListener()
{
    m_listener = Bound(m_port);
    // The destructor does not run when a constructor throws, so a failure here closes the socket
    // itself.
    if (::listen(m_listener, 4) != 0) {
        ::close(m_listener);
        throw std::runtime_error("LoopbackListener: cannot listen");
    }
}

LoopbackListener::~LoopbackListener()
{
    ClosePeer();
    ::close(m_listener);
}

bool LoopbackListener::Accept()
{
    ClosePeer();
    do
        m_peer = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    while (m_peer < 0 && errno == EINTR);
    return m_peer >= 0;
}

std::string LoopbackListener::Read(size_t count)
{
    std::string bytes(count, '\0');
    size_t done = 0;
    while (m_peer >= 0 && done < count) {
        const ssize_t got = ::recv(m_peer, bytes.data() + done, count - done, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += size_t(got);
    }
    bytes.resize(done);
    return bytes;
}

std::string LoopbackListener::ReadUntil(const std::string &end)
{
    std::string bytes;
    // Reads one byte at a time so that whatever follows end stays in the socket for the next Read.
    while (bytes.size() < end.size() || bytes.compare(bytes.size() - end.size(), end.size(), end) != 0) {
        const std::string next = Read(1);
        if (next.empty())
            break;
        bytes += next;
    }
    return bytes;
}

bool LoopbackListener::Write(const std::string &bytes)
{
    size_t done = 0;
    while (m_peer >= 0 && done < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise
        // SIGPIPE could end the test program.
        const ssize_t sent = ::send(m_peer, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        done += size_t(sent);
    }
    return m_peer >= 0;
}

void LoopbackListener::ClosePeer()
{
    if (m_peer >= 0)
        ::close(m_peer);
    m_peer = -1;
}

uint16_t LoopbackListener::FreePort()
{
    uint16_t port = 0;
    ::close(Bound(port));
    return port;
}

} // namespace testsupport
