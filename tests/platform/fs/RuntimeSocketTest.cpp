// The sweep removes only sockets of processes that have ended: a running process's
// socket, a name without a process id, and whatever is not a socket stay.
#include "platform/fs/RuntimeSocket.h"

#include "tests/support/TempDeviceRoot.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A socket left at `path` as a process that ended leaves it: bound, then closed.
void LeaveSocket(const std::string &path)
{
    sockaddr_un address;
    ASSERT_TRUE(platform::fs::FillSocketAddress(path, address));
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ::close(fd);
}

// The id of a process that has ended and been reaped.
int EndedProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

TEST(RuntimeSocketTest, OnlyTheSocketsOfEndedProcessesAreSwept)
{
    const testsupport::TempDeviceRoot device(testsupport::TempDeviceRoot::Use::Folder);
    const std::string folder = device.Path();
    const std::string ended = std::to_string(EndedProcess());
    const std::string self = std::to_string(::getpid());
    struct Entry {
        std::string name;
        bool socket;
        bool stays;
    };
    const Entry entries[] = {
        {"q-" + ended + "-0.sock", true, false},
        {ended + ".sock", true, false},
        {"q-" + self + "-3.sock", true, true},
        {self + ".sock", true, true},
        {"x.sock", true, true},
        {"q-" + ended + "-1.sock", false, true}, // a file, not a socket
    };
    for (const Entry &entry : entries) {
        if (entry.socket)
            LeaveSocket(folder + "/" + entry.name);
        else
            std::ofstream(folder + "/" + entry.name) << "";
    }

    platform::fs::SweepEndedSockets(folder);
    for (const Entry &entry : entries)
        EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(folder + "/" + entry.name)), entry.stays)
            << entry.name;
}

TEST(RuntimeSocketTest, AnAddressTooLongForASocketIsRefused)
{
    sockaddr_un address;
    EXPECT_TRUE(platform::fs::FillSocketAddress(std::string(sizeof address.sun_path - 1, 'a'), address));
    EXPECT_EQ(address.sun_family, AF_UNIX);
    EXPECT_FALSE(platform::fs::FillSocketAddress(std::string(sizeof address.sun_path, 'a'), address));
}

} // namespace
