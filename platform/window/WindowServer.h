#pragma once
// The window layer's meeting point with other processes: every process that has
// windows listens on "windows/<pid>.sock" in the runtime folder, and answers finds,
// sends, posts and activation requests for its windows. Only peers of the same user
// are served or trusted (kernel-checked peer credentials on both ends).
#include "platform/window/PeerSlots.h"
#include "platform/window/WireMessage.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace platform::window {

class WindowServer {
public:
    static WindowServer &Instance();

    // Listens, once per runtime folder (again after the folder changed). Quiet on
    // failure: this process's windows then are not seen from outside.
    void Ensure();

    // Other processes that listen, by process id, ascending.
    static std::vector<int> Peers();
    // One request and its reply; false when the peer is gone, refused or timed out.
    static bool Exchange(int pid, const WireMessage &request, WireMessage &reply, uint32_t timeoutMs);

    // Answers one request of a peer (what each connection does for every frame).
    static void Handle(WireMessage &request, WireMessage &reply);

private:
    WindowServer() = default;
    void AcceptLoop(int listenFd);
    void Serve(int fd, std::uint64_t slot);

    std::mutex m_mutex;
    unsigned m_generation = 0;
    int m_listenFd = -1;
    std::string m_path;
    // Peers tie up at most this many threads; beyond it the longest idle one is dropped.
    PeerSlots m_slots{32};
};

} // namespace platform::window
