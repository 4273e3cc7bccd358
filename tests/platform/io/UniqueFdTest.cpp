// The descriptor's one owner closes it exactly once, and its transfers move every
// byte whatever count each call takes and however often a signal breaks in.
#include "platform/io/UniqueFd.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::io::UniqueFd;

// Both ends of a pipe, each owned.
struct Pipe {
    UniqueFd read, write;
    Pipe()
    {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) == 0) {
            read.Reset(ends[0]);
            write.Reset(ends[1]);
        }
    }
};

// True when every writer of the pipe is closed: a read then ends at once.
bool WritersClosed(const UniqueFd &readEnd)
{
    ::fcntl(readEnd.Get(), F_SETFL, O_NONBLOCK);
    char byte;
    return ::read(readEnd.Get(), &byte, 1) == 0;
}

TEST(UniqueFdTest, ClosesWhatItOwnsOnceAndGivesUpWhatItReleases)
{
    {
        Pipe pipe;
        {
            const UniqueFd owner(pipe.write.Release());
        }
        EXPECT_TRUE(WritersClosed(pipe.read)) << "destruction left the descriptor open";
    }
    {
        Pipe pipe;
        UniqueFd first(pipe.write.Release());
        UniqueFd second(std::move(first));
        EXPECT_FALSE(first.Valid());
        EXPECT_FALSE(WritersClosed(pipe.read)) << "a move closed the descriptor";
        UniqueFd third;
        third = std::move(second);
        EXPECT_FALSE(second.Valid());
        EXPECT_FALSE(WritersClosed(pipe.read)) << "a move assignment closed the descriptor";
        Pipe other;
        third = UniqueFd(other.write.Release());
        EXPECT_TRUE(WritersClosed(pipe.read)) << "assigning over an owner kept its old descriptor";
        EXPECT_FALSE(WritersClosed(other.read));
    }
    {
        Pipe pipe;
        const int raw = pipe.write.Release();
        EXPECT_FALSE(pipe.write.Valid());
        EXPECT_FALSE(WritersClosed(pipe.read)) << "release closed the descriptor";
        ::close(raw);
    }
}

// Signals whose handler does not restart calls, for as long as it lives.
class NoRestartSignal {
public:
    NoRestartSignal()
    {
        struct sigaction action {};
        action.sa_handler = [](int) {
        };
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0; // no SA_RESTART
        sigaction(SIGUSR1, &action, &m_old);
    }
    ~NoRestartSignal() { sigaction(SIGUSR1, &m_old, nullptr); }

private:
    struct sigaction m_old {};
};

// While a call runs, another thread breaks into it with that signal again and
// again: every transfer is cut short or fails with EINTR many times.
class Interrupter {
public:
    explicit Interrupter(pthread_t target)
        : m_thread([this, target] {
              while (!m_stop.load()) {
                  pthread_kill(target, SIGUSR1);
                  std::this_thread::yield();
              }
          })
    {}
    ~Interrupter()
    {
        m_stop.store(true);
        m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

std::string Pattern(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + i / 251) & 0xFF);
    return bytes;
}

// Written through a pipe far smaller than the block while signals break in: each
// write takes a part, or is interrupted, and the reader still gets every byte in
// order. The same for send on a socket pair, and for ReadAll on the other end.
TEST(UniqueFdTest, TransfersEveryByteAcrossShortCountsAndInterruptions)
{
    struct Case {
        const char *name;
        bool socket;
    };
    const NoRestartSignal signal;
    const std::string block = Pattern(4 << 20);
    for (const Case &c : {Case{"write to a pipe", false}, Case{"send on a socket", true}}) {
        SCOPED_TRACE(c.name);
        UniqueFd reader, writer;
        int ends[2];
        if (c.socket) {
            ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
            const int small = 4096;
            ::setsockopt(ends[1], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
        } else {
            ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
            ::fcntl(ends[1], F_SETPIPE_SZ, 4096);
        }
        reader.Reset(ends[0]);
        writer.Reset(ends[1]);

        std::string received;
        UniqueFd::ReadEnd end = UniqueFd::ReadEnd::Failed;
        std::thread readerThread([&] {
            Interrupter interrupter(pthread_self());
            end = reader.ReadAll(received, block.size());
        });
        bool sent = false;
        {
            Interrupter interrupter(pthread_self());
            sent = c.socket ? writer.SendAll(block.data(), block.size()) : writer.WriteAll(block.data(), block.size());
        }
        writer.Reset();
        readerThread.join();
        EXPECT_TRUE(sent);
        EXPECT_EQ(end, UniqueFd::ReadEnd::End);
        ASSERT_EQ(received.size(), block.size());
        EXPECT_TRUE(received == block) << "bytes were lost, doubled or reordered";
    }
}

// A file of `size` bytes read with `limit`: what came back and how it ended.
TEST(UniqueFdTest, ReadAllKeepsToItsLimit)
{
    struct Case {
        std::size_t size, limit, hint;
        UniqueFd::ReadEnd end;
        std::size_t kept;
    };
    const Case cases[] = {
        {0, 10, 0, UniqueFd::ReadEnd::End, 0},
        {10, 10, 10, UniqueFd::ReadEnd::End, 10},
        {11, 10, 11, UniqueFd::ReadEnd::Limit, 10},
        {100000, 100000, 0, UniqueFd::ReadEnd::End, 100000},   // grown from a small first buffer
        {100001, 100000, 5, UniqueFd::ReadEnd::Limit, 100000}, // a size hint that was wrong
        {5000, 0, 5000, UniqueFd::ReadEnd::Limit, 0},
        {70000, SIZE_MAX, 70000, UniqueFd::ReadEnd::End, 70000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.size) + ", limit " + std::to_string(c.limit));
        char path[] = "/tmp/trelin-uniquefd-XXXXXX";
        UniqueFd file(::mkstemp(path));
        ASSERT_TRUE(file);
        ::unlink(path);
        const std::string bytes = Pattern(c.size);
        ASSERT_TRUE(file.WriteAll(bytes.data(), bytes.size()));
        ASSERT_EQ(::lseek(file.Get(), 0, SEEK_SET), 0);
        std::string got = "left over";
        EXPECT_EQ(file.ReadAll(got, c.limit, c.hint), c.end);
        EXPECT_EQ(got, bytes.substr(0, c.kept));
    }
}

// At an offset: the bytes there, fewer only at the end, and the file's position
// left where it was.
TEST(UniqueFdTest, PositionalTransfersKeepToTheirOffset)
{
    char path[] = "/tmp/trelin-uniquefd-XXXXXX";
    const UniqueFd file(::mkstemp(path));
    ASSERT_TRUE(file);
    ::unlink(path);
    const std::string bytes = Pattern(200000);
    ASSERT_TRUE(UniqueFd::WriteAllAt(file.Get(), bytes.data(), bytes.size(), 100));
    EXPECT_EQ(::lseek(file.Get(), 0, SEEK_CUR), 0) << "a positional write moved the file's position";
    struct Case {
        std::uint64_t offset;
        std::size_t size, got;
    };
    for (const Case &c :
         {Case{100, 200000, 200000}, Case{150000, 100000, 50100}, Case{200100, 10, 0}, Case{0, 100, 100}}) {
        SCOPED_TRACE("offset " + std::to_string(c.offset));
        std::string got(c.size, '\x7f');
        ASSERT_EQ(UniqueFd::ReadUpToAt(file.Get(), got.data(), got.size(), c.offset), long(c.got));
        got.resize(c.got);
        // What lies before the written block is the hole the write left.
        const std::string expected = std::string(c.offset < 100 ? std::size_t(100 - c.offset) : 0, '\0') +
                                     bytes.substr(c.offset < 100 ? 0 : std::size_t(c.offset - 100));
        EXPECT_TRUE(got == expected.substr(0, c.got));
    }
    EXPECT_EQ(::lseek(file.Get(), 0, SEEK_CUR), 0) << "a positional read moved the file's position";
    char byte;
    EXPECT_EQ(UniqueFd::ReadUpToAt(-1, &byte, 1, 0), -1);
    EXPECT_FALSE(UniqueFd::WriteAllAt(-1, &byte, 1, 0));
}

TEST(UniqueFdTest, FailuresAreReportedNotRetriedForever)
{
    // A write nobody takes (a full pipe that may not wait) fails instead of spinning.
    Pipe full;
    ::fcntl(full.write.Get(), F_SETFL, O_NONBLOCK);
    const std::string block = Pattern(1 << 20);
    EXPECT_FALSE(full.write.WriteAll(block.data(), block.size()));

    // A peer that has gone is an error, not SIGPIPE ending the process.
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    UniqueFd mine(ends[0]);
    ::close(ends[1]);
    EXPECT_FALSE(mine.SendAll("x", 1));

    // Reading what cannot be read keeps nothing and says so.
    std::string got;
    UniqueFd folder(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    EXPECT_EQ(folder.ReadAll(got, 100), UniqueFd::ReadEnd::Failed);
    EXPECT_EQ(UniqueFd().WriteAll("x", 1), false);
}

} // namespace
