#include "platform/debug/TraceConnection.h"

#include "tests/support/LoopbackListener.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::debug::TraceConnection;
using State = TraceConnection::State;

TEST(TraceConnection, OnlyLoopbackHostsAreAccepted)
{
    const std::pair<const char *, bool> cases[] = {
        {"127.0.0.1", true}, {"127.1.2.3", true}, {"localhost", true}, {"::1", true},
        {"10.0.0.5", false}, {"192.168.1.2", false}, {"0.0.0.0", false}, {"::", false},
        {"example.org", false}, {"", false}, {"127.0.0.1; rm -rf /", false}, {"::ffff:10.0.0.1", false},
    };
    for (const auto &[host, loopback] : cases)
        EXPECT_EQ(TraceConnection::IsLoopback(host), loopback) << host;

    // Another host is refused before anything is sent anywhere.
    TraceConnection remote("10.0.0.5", 1337);
    EXPECT_EQ(remote.GetState(), State::Closed);
    EXPECT_TRUE(remote.IsClosed());
    EXPECT_FALSE(remote.Send("x", 1));
    EXPECT_EQ(remote.Dropped(), 1u);
}

TEST(TraceConnection, SendsQueuedPiecesInOrderOnceConnected)
{
    testsupport::LoopbackListener peer;
    TraceConnection connection("127.0.0.1", peer.Port());
    // Sent before the peer accepted: queued, not lost.
    EXPECT_TRUE(connection.Send("first ", 6));
    ASSERT_TRUE(peer.Accept());
    ASSERT_EQ(connection.WaitUntilSettled(), State::Connected);
    EXPECT_FALSE(connection.IsClosed());
    EXPECT_TRUE(connection.Send("second", 6));
    EXPECT_EQ(peer.Read(12), "first second");
}

TEST(TraceConnection, ARefusedConnectionClosesAndDropsEverything)
{
    TraceConnection connection("127.0.0.1", testsupport::LoopbackListener::FreePort());
    ASSERT_EQ(connection.WaitUntilSettled(), State::Closed);
    EXPECT_TRUE(connection.IsClosed());
    EXPECT_FALSE(connection.Send("lost", 4));
    EXPECT_EQ(connection.Pending(), 0u);
}

TEST(TraceConnection, APeerThatStopsReadingCostsOnlyTheBoundedQueue)
{
    testsupport::LoopbackListener peer;
    constexpr size_t kLimit = 64 * 1024;
    TraceConnection connection("127.0.0.1", peer.Port(), kLimit);
    ASSERT_TRUE(peer.Accept());
    ASSERT_EQ(connection.WaitUntilSettled(), State::Connected);
    // Far more than the socket buffers and the queue hold together: every send
    // returns at once, the queue never passes its bound, and the rest is dropped.
    const std::string piece(4096, 't');
    for (int i = 0; i < 4096; ++i) {
        connection.Send(piece.data(), piece.size());
        ASSERT_LE(connection.Pending(), kLimit);
    }
    EXPECT_GT(connection.Dropped(), 0u);
    EXPECT_FALSE(connection.Send(std::string(kLimit + 1, 'x').data(), kLimit + 1));
    // The peer goes away: the stream is lost and later sends are dropped.
    peer.ClosePeer();
    while (connection.GetState() == State::Connected)
        connection.Send(piece.data(), piece.size());
    EXPECT_EQ(connection.GetState(), State::Closed);
    EXPECT_EQ(connection.Pending(), 0u);
    EXPECT_FALSE(connection.Send("x", 1));
}

} // namespace
