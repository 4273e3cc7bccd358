// A process ended by a signal leaves its power queue's and its window server's
// sockets in the runtime folder; the next process that listens there sweeps them,
// and leaves those of the processes that still run.
#include "platform/fs/RuntimeFolder.h"
#include "platform/power/PowerQueue.h"
#include "platform/window/WindowServer.h"
#include "tests/support/PeerProcess.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Listens as the shell, the host and the engine do, then waits to be ended.
int RunListeningPeer()
{
    const auto queue = platform::power::PowerQueue::Open(256);
    platform::window::WindowServer::Instance().Ensure();
    testsupport::PeerSay(queue ? "ready" : "no power queue");
    testsupport::PeerHear();
    return 0;
}

const bool g_listeningPeer = testsupport::PeerRole("listening", RunListeningPeer);

bool IsSocket(const std::string &path)
{
    struct stat about {};
    return ::lstat(path.c_str(), &about) == 0 && S_ISSOCK(about.st_mode);
}

// The sockets a process of that id has in the runtime folder.
std::vector<std::string> SocketsOf(int pid)
{
    const std::string folder = platform::fs::RuntimeFolder();
    std::vector<std::string> found;
    const std::string queuePrefix = "q-" + std::to_string(pid) + "-";
    for (const auto &entry : std::filesystem::directory_iterator(folder + "/power"))
        if (entry.path().filename().string().rfind(queuePrefix, 0) == 0 && IsSocket(entry.path()))
            found.push_back(entry.path());
    const std::string window = folder + "/windows/" + std::to_string(pid) + ".sock";
    if (IsSocket(window))
        found.push_back(window);
    return found;
}

TEST(EndedSocketsTest, TheNextProcessSweepsTheSocketsOfAKilledOne)
{
    testsupport::PeerProcess killed("listening");
    ASSERT_EQ(killed.ReadLine(), "ready");
    testsupport::PeerProcess running("listening");
    ASSERT_EQ(running.ReadLine(), "ready");
    const int killedPid = killed.Pid();
    ASSERT_EQ(SocketsOf(killedPid).size(), 2u) << "the peer did not listen on both sockets";

    killed.Kill();
    ASSERT_EQ(SocketsOf(killedPid).size(), 2u) << "nothing should have swept them yet";

    testsupport::PeerProcess next("listening");
    ASSERT_EQ(next.ReadLine(), "ready");
    EXPECT_TRUE(SocketsOf(killedPid).empty()) << "the killed process's sockets stayed";
    EXPECT_EQ(SocketsOf(running.Pid()).size(), 2u) << "a running process's sockets were swept";
    EXPECT_EQ(SocketsOf(next.Pid()).size(), 2u);
}

} // namespace
