#pragma once
// The window layer's meeting point with other processes: every process that has
// windows listens on "windows/<pid>.sock" in the runtime folder, and answers finds,
// sends, posts and activation requests for its windows. Only peers of the same user
// are served or trusted (kernel-checked peer credentials on both ends).
// The accept loop and each connection run on threads the server owns: its end
// (Stop, and the process's exit) stops and joins every one of them.
#include "platform/io/UniqueFd.h"
#include "platform/window/PeerSlots.h"
#include "platform/window/WireMessage.h"

#include <atomic>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace platform::window {

class WindowServer {
public:
    static WindowServer &Instance();

    // Listens, once per runtime folder (again after the folder changed). Quiet on
    // failure: this process's windows then are not seen from outside.
    void Ensure();
    // Stops listening, hangs up on every peer and joins the threads; a later
    // Ensure listens again. A connection handing a send to a window waits for
    // that window's thread first.
    void Stop();

    // Other processes that listen, by process id, ascending.
    static std::vector<int> Peers();
    // One request and its reply; false when the peer is gone, refused or timed out.
    static bool Exchange(int pid, const WireMessage &request, WireMessage &reply, uint32_t timeoutMs);

    // Answers one request of a peer (what each connection does for every frame).
    static void Handle(WireMessage &request, WireMessage &reply);

private:
    struct Connection;

    WindowServer() = default;
    void AcceptLoop(std::stop_token stop, io::UniqueFd listening);
    void Serve(std::stop_token stop, int fd, std::uint64_t slot);

    std::mutex m_mutex;
    unsigned m_generation = 0;
    bool m_exiting = false;
    std::string m_path;
    std::jthread m_acceptThread;
    // Accept loops of runtime folders given up, stopping; joined by Stop.
    std::vector<std::jthread> m_retired;
    // Peers tie up at most this many threads; beyond it the longest idle one is dropped.
    PeerSlots m_slots{32};
};

} // namespace platform::window
