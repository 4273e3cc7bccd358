// The sweep removes only sockets of processes that have ended: a running process's
// socket, a name without a process id, and whatever is not a socket stay.
#include "platform/fs/RuntimeSocket.h"

#include "platform/window/Window.h"

#include "tests/support/TempDeviceRoot.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

// What another program (or another user, where the test may make one) can leave in
// the socket folders, named like an ended process's socket: nothing but this user's
// own sockets of ended processes in the real folder is ever removed, whether by the
// sweep, by a window search that finds nobody listening, or before a bind.
TEST(RuntimeSocketTest, OnlyTheUsersOwnSocketsOfEndedProcessesInTheRealFolderGo)
{
    const testsupport::TempDeviceRoot device(testsupport::TempDeviceRoot::Use::Device);
    const std::string run = device.RuntimeFolder();
    const std::string elsewhere = device.Beside("elsewhere");
    std::filesystem::create_directories(run + "/windows");
    std::filesystem::create_directories(elsewhere);
    const std::string ended = std::to_string(EndedProcess());
    const std::string running = std::to_string(::getppid());
    LeaveSocket(elsewhere + "/" + ended + ".sock");
    // power/ is a link to a folder elsewhere holding an ended process's socket.
    std::filesystem::create_directory_symlink(elsewhere, run + "/power");
    LeaveSocket(elsewhere + "/q-" + ended + "-0.sock");

    enum Kind { Socket, File, Link, OtherUsers };
    struct Entry {
        std::string name;
        Kind kind;
        bool stays;
    };
    std::vector<Entry> entries = {
        {ended + ".sock", Socket, false},
        {running + ".sock", Socket, true},
        {"1" + ended + ".sock", File, true}, // named like an ended process's, not a socket
        {"2" + ended + ".sock", Link, true},
    };
    if (::geteuid() == 0)
        entries.push_back({"3" + ended + ".sock", OtherUsers, true});
    for (const Entry &entry : entries) {
        const std::string path = run + "/windows/" + entry.name;
        switch (entry.kind) {
        case Socket: LeaveSocket(path); break;
        case File: std::ofstream(path) << ""; break;
        case Link: std::filesystem::create_symlink(elsewhere + "/" + ended + ".sock", path); break;
        case OtherUsers:
            LeaveSocket(path);
            ASSERT_EQ(::lchown(path.c_str(), 65534, 65534), 0);
            break;
        }
    }
    // Whatever the process ids of the names above are, they have ended or run:
    // only the first is this user's socket of an ended process.
    for (int round = 0; round < 2; ++round) {
        if (round == 0) {
            for (const Entry &entry : entries)
                EXPECT_EQ(platform::fs::RemoveEndedSocket("windows", entry.name), !entry.stays) << entry.name;
            EXPECT_FALSE(platform::fs::RemoveEndedSocket("power", "q-" + ended + "-0.sock"));
        } else {
            platform::fs::SweepEndedRuntimeSockets();
            platform::fs::SweepEndedSockets(run + "/power");
            EXPECT_EQ(platform::window::FindWindow(u"NoSuchWindowClass"), nullptr);
        }
        for (const Entry &entry : entries)
            EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(run + "/windows/" + entry.name)),
                      entry.stays)
                << entry.name;
        EXPECT_TRUE(std::filesystem::exists(elsewhere + "/q-" + ended + "-0.sock")) << "swept through a link";
        EXPECT_TRUE(std::filesystem::exists(elsewhere + "/" + ended + ".sock")) << "removed through a link";
        if (round == 0)
            LeaveSocket(run + "/windows/" + entries[0].name);
    }
}

TEST(RuntimeSocketTest, AnAddressTooLongForASocketIsRefused)
{
    sockaddr_un address;
    EXPECT_TRUE(platform::fs::FillSocketAddress(std::string(sizeof address.sun_path - 1, 'a'), address));
    EXPECT_EQ(address.sun_family, AF_UNIX);
    EXPECT_FALSE(platform::fs::FillSocketAddress(std::string(sizeof address.sun_path, 'a'), address));
}

} // namespace
