/*
 * Builds, sends and receives framed messages between processes over a stream socket. A sender
 * appends fields with the Put methods and calls Write, which puts the kind and body length in
 * front; a receiver calls Read and then takes the fields with the Get methods. The frame carries
 * no field types, so both sides must agree on the order of the fields. Puts append at the end of
 * m_body, while Gets advance m_read through it.
 */
#include "platform/window/WireMessage.h"

#include "platform/io/UniqueFd.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace platform::window {
namespace {

// Loops until size bytes are in, since a stream socket may hand over a frame in pieces. The
// deadline is an absolute time point, so bytes that trickle in do not extend it, and the header
// and body of one Read share it.
bool ReadAll(int fd, uint8_t *data, size_t size, std::chrono::steady_clock::time_point until, bool forever)
{
    while (size > 0) {
        int timeout = -1;
        if (!forever) {
            // Past the deadline, what has arrived is still taken; nothing more is awaited.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            // The cast drops the fraction, so one is added to keep poll from giving up before the
            // deadline: 2.7 ms left counts as 2 and waits 3.
            timeout = left.count() > 0 ? static_cast<int>(left.count()) + 1 : 0;
        }
        pollfd one{fd, POLLIN, 0};
        const int ready = poll(&one, 1, timeout);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        const ssize_t got = recv(fd, data, size, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        data += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

} // namespace

void WireMessage::PutU8(uint8_t value)
{
    m_body.push_back(value);
}

void WireMessage::PutU32(uint32_t value)
{
    const size_t at = m_body.size();
    m_body.resize(at + 4);
    std::memcpy(m_body.data() + at, &value, 4);
}

void WireMessage::PutU64(uint64_t value)
{
    const size_t at = m_body.size();
    m_body.resize(at + 8);
    std::memcpy(m_body.data() + at, &value, 8);
}

void WireMessage::PutText(std::u16string_view text)
{
    PutBytes(text.data(), static_cast<uint32_t>(text.size() * sizeof(char16_t)));
}

void WireMessage::PutBytes(const void *data, uint32_t size)
{
    PutU32(size);
    const size_t at = m_body.size();
    m_body.resize(at + size);
    if (size)
        std::memcpy(m_body.data() + at, data, size);
}

bool WireMessage::GetU8(uint8_t &value)
{
    // m_read never exceeds the body size, so this unsigned subtraction cannot wrap.
    if (m_body.size() - m_read < 1)
        return false;
    value = m_body[m_read++];
    return true;
}

bool WireMessage::GetU32(uint32_t &value)
{
    if (m_body.size() - m_read < 4)
        return false;
    std::memcpy(&value, m_body.data() + m_read, 4);
    m_read += 4;
    return true;
}

bool WireMessage::GetU64(uint64_t &value)
{
    if (m_body.size() - m_read < 8)
        return false;
    std::memcpy(&value, m_body.data() + m_read, 8);
    m_read += 8;
    return true;
}

bool WireMessage::GetBytes(std::vector<uint8_t> &bytes)
{
    uint32_t size = 0;
    if (!GetU32(size) || m_body.size() - m_read < size)
        return false;
    bytes.assign(m_body.begin() + static_cast<ptrdiff_t>(m_read), m_body.begin() + static_cast<ptrdiff_t>(m_read + size));
    m_read += size;
    return true;
}

bool WireMessage::GetText(std::u16string &text)
{
    uint32_t size = 0;
    // The length counts bytes, so an odd one cannot hold whole UTF-16 units and is refused.
    if (!GetU32(size) || size % 2 != 0 || m_body.size() - m_read < size)
        return false;
    text.resize(size / 2);
    if (size)
        std::memcpy(text.data(), m_body.data() + m_read, size);
    m_read += size;
    return true;
}

bool WireMessage::Write(int fd) const
{
    // Both header words go out in the host's byte order, and Read takes them back without
    // conversion.
    uint32_t header[2] = {m_kind, static_cast<uint32_t>(m_body.size())};
    std::vector<uint8_t> frame(sizeof header + m_body.size());
    std::memcpy(frame.data(), header, sizeof header);
    if (!m_body.empty())
        std::memcpy(frame.data() + sizeof header, m_body.data(), m_body.size());
    return platform::io::UniqueFd::SendAll(fd, frame.data(), frame.size());
}

bool WireMessage::Read(int fd, uint32_t timeoutMs)
{
    const bool forever = timeoutMs == UINT32_MAX;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(forever ? 0 : timeoutMs);
    uint32_t header[2];
    if (!ReadAll(fd, reinterpret_cast<uint8_t *>(header), sizeof header, until, forever))
        return false;
    // Checked before the resize, so a peer's length cannot make this side allocate more than
    // kMaxBody bytes for the body.
    if (header[1] > kMaxBody)
        return false;
    m_kind = header[0];
    m_body.resize(header[1]);
    m_read = 0;
    return ReadAll(fd, m_body.data(), m_body.size(), until, forever);
}

} // namespace platform::window
