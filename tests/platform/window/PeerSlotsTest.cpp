// Connections a window server serves: bounded, and a peer that only holds its
// connection open gives way to a new one, so that a second instance always
// reaches the running shell.
#include "platform/fs/RuntimeFolder.h"
#include "platform/window/PeerSlots.h"
#include "platform/window/Window.h"
#include "platform/window/WireMessage.h"
#include "tests/support/PeerProcess.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

using namespace platform::window;
using testsupport::PeerProcess;

namespace {

// Both ends of a connection; the server's end goes into the slots.
struct Connection {
    Connection() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends.data()), 0); }
    ~Connection()
    {
        close(ends[0]);
        close(ends[1]);
    }
    int Server() const { return ends[0]; }
    // The server end was shut down: the peer reads the end of the stream.
    bool Dropped() const
    {
        char byte;
        return recv(ends[1], &byte, 1, MSG_DONTWAIT) == 0;
    }
    std::array<int, 2> ends{-1, -1};
};

TEST(PeerSlotsTest, ANewConnectionTakesTheSlotOfTheLongestIdlePeer)
{
    PeerSlots slots(3);
    Connection a, b, c, d;
    std::uint64_t sa = 0, sb = 0, sc = 0, sd = 0;
    ASSERT_TRUE(slots.Take(a.Server(), sa));
    ASSERT_TRUE(slots.Take(b.Server(), sb));
    ASSERT_TRUE(slots.Take(c.Server(), sc));
    slots.SetIdle(sb); // idle longest
    slots.SetIdle(sa);
    slots.SetIdle(sc);
    ASSERT_TRUE(slots.Take(d.Server(), sd));
    EXPECT_TRUE(b.Dropped());
    EXPECT_FALSE(a.Dropped());
    EXPECT_FALSE(c.Dropped());
    EXPECT_EQ(slots.Count(), 3u) << "the dropped one no longer counts";
    slots.Release(sb);
    EXPECT_EQ(slots.Count(), 3u);
}

TEST(PeerSlotsTest, BusyPeersAndPeersWithARequestWaitingKeepTheirSlots)
{
    PeerSlots slots(2);
    Connection a, b, c;
    std::uint64_t sa = 0, sb = 0, sc = 0;
    ASSERT_TRUE(slots.Take(a.Server(), sa));
    ASSERT_TRUE(slots.Take(b.Server(), sb));
    // a: idle, but its next request has arrived; b: handling one.
    slots.SetIdle(sa);
    ASSERT_EQ(send(a.ends[1], "x", 1, MSG_NOSIGNAL), 1);
    EXPECT_FALSE(slots.Take(c.Server(), sc));
    EXPECT_FALSE(a.Dropped());
    EXPECT_FALSE(b.Dropped());

    // Once b waits again, it is the one that goes.
    slots.SetIdle(sb);
    EXPECT_TRUE(slots.Take(c.Server(), sc));
    EXPECT_TRUE(b.Dropped());
    EXPECT_FALSE(a.Dropped());
}

constexpr UINT kDouble = WM_USER + 1;
constexpr char16_t kSlotsClass[] = u"PeerSlotsWindow";

LRESULT SlotsProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kDouble)
        return static_cast<LRESULT>(wParam * 2);
    return DefWindowProc(window, message, wParam, lParam);
}

int RunSlotsPeer()
{
    RegisterClass(kSlotsClass, SlotsProc);
    if (!CreateWindow(kSlotsClass))
        return 1;
    testsupport::PeerSay("ready");
    Message message;
    while (GetMessage(message) > 0)
        DispatchMessage(message);
    return 0;
}

const bool g_slotsPeer = testsupport::PeerRole("slots-window", RunSlotsPeer);

// A connection to the peer's window server, as any program of the user makes one.
int Connect(int pid)
{
    const std::string path = platform::fs::RuntimePath("windows/" + std::to_string(pid) + ".sock");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// One request on the connection, answered.
bool Ask(int fd)
{
    WireMessage find(WireMessage::Find);
    find.PutText(u"NoSuchWindowClass");
    find.PutU8(0);
    find.PutText(u"");
    WireMessage reply;
    return find.Write(fd) && reply.Read(fd, 10000) && reply.GetKind() == WireMessage::Reply;
}

TEST(PeerSlotsTest, PeersHoldingEverySlotDoNotKeepASendOut)
{
    PeerProcess peer("slots-window");
    ASSERT_GT(peer.Pid(), 0);
    ASSERT_EQ(peer.ReadLine(), "ready");

    // As many peers as there are slots, each having asked once and now holding on.
    std::vector<int> holders;
    for (int i = 0; i < 32; ++i) {
        const int fd = Connect(peer.Pid());
        ASSERT_GE(fd, 0);
        holders.push_back(fd);
        EXPECT_TRUE(Ask(fd)) << "holder " << i;
    }
    // What a second instance does: find the window, then send to it.
    const HWND window = FindWindow(kSlotsClass);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(SendMessage(window, kDouble, 21, 0), 42);
    // The newest holders were not the ones dropped.
    EXPECT_TRUE(Ask(holders.back()));
    for (int fd : holders)
        close(fd);
}

} // namespace
