// The window server's threads are its own: its end hangs up on every peer and joins
// the accept loop and each connection, also those of a runtime folder given up.
#include "platform/fs/RuntimeFolder.h"
#include "platform/window/WindowServer.h"
#include "platform/window/WireMessage.h"
#include "tests/support/TempDeviceRoot.h"
#include "tests/support/ThreadState.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace platform::window;

namespace {

// A peer's connection to this process's server, served once so that its thread is up.
int ConnectAndAsk()
{
    const std::string path = platform::fs::RuntimePath("windows/" + std::to_string(getpid()) + ".sock");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return -1;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        if (fd >= 0)
            close(fd);
        return -1;
    }
    WireMessage request(WireMessage::Info);
    request.PutU64(0);
    WireMessage reply;
    if (!request.Write(fd) || !reply.Read(fd, 10000) || reply.GetKind() != WireMessage::Reply) {
        close(fd);
        return -1;
    }
    return fd;
}

// The server hung up: the peer reads the end of the stream.
bool HungUp(int fd)
{
    char byte;
    return recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
}

TEST(WindowServerTest, ItsEndHangsUpOnEveryPeerAndJoinsItsThreads)
{
    struct Case {
        const char *name;
        int folders; // runtime folders served in turn before the end
        int peers;   // connected in each
    } cases[] = {
        {"one folder", 1, 3},
        {"a folder given up, its peers still connected", 2, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WindowServer &server = WindowServer::Instance();
        server.Stop(); // whatever earlier tests left listening
        // A sanitizer's helper thread starts with the process's first thread: not counted.
        std::thread([] {}).join();
        const std::size_t threadsBefore = testsupport::ThreadCount();

        std::vector<std::unique_ptr<testsupport::TempDeviceRoot>> roots;
        std::vector<int> peers;
        for (int folder = 0; folder < c.folders; ++folder) {
            roots.push_back(std::make_unique<testsupport::TempDeviceRoot>()); // a runtime folder of its own
            server.Ensure();
            for (int i = 0; i < c.peers; ++i) {
                const int fd = ConnectAndAsk();
                ASSERT_GE(fd, 0) << "peer " << i << " of folder " << folder;
                peers.push_back(fd);
            }
        }
        EXPECT_GT(testsupport::ThreadCount(), threadsBefore + peers.size()) << "a thread per peer and the loop";

        server.Stop();
        EXPECT_LE(testsupport::ThreadCount(), threadsBefore) << "threads left running after the end";
        for (size_t i = 0; i < peers.size(); ++i) {
            EXPECT_TRUE(HungUp(peers[i])) << "peer " << i;
            close(peers[i]);
        }

        // Listens again after its end.
        server.Ensure();
        const int again = ConnectAndAsk();
        EXPECT_GE(again, 0);
        if (again >= 0)
            close(again);
        server.Stop();
        roots.clear();
    }
}

} // namespace
