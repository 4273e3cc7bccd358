#pragma once
// A TCP listener on 127.0.0.1 at a free port, for tests of the clients that
// connect to one: accepts one peer and reads exactly what a test asks for.
#include <cstddef>
#include <cstdint>
#include <string>

namespace testsupport {

class LoopbackListener {
public:
    LoopbackListener();
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener &) = delete;
    LoopbackListener &operator=(const LoopbackListener &) = delete;

    uint16_t Port() const { return m_port; }
    // Waits for the next peer; false when accepting failed.
    bool Accept();
    // Reads exactly count bytes from the peer (fewer only at its end or an error).
    std::string Read(size_t count);
    // Reads up to and including the first occurrence of end (less only at the peer's end or an error).
    std::string ReadUntil(const std::string &end);
    // Sends all of the bytes to the peer; false when it went.
    bool Write(const std::string &bytes);
    // Drops the peer (a lost connection as the client sees it).
    void ClosePeer();

    // A port on 127.0.0.1 that nothing listens on (bound once, then released).
    static uint16_t FreePort();

private:
    int m_listener = -1;
    int m_peer = -1;
    uint16_t m_port = 0;
};

} // namespace testsupport
