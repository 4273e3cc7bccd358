#pragma once
// Tests of code that must never wait on a FIFO put where a file belongs: where the
// code does wait (a blocking open waits for a writer), the test must fail, not hang.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// Runs `call` on a thread of its own and gives its result in `result`. When it has
// not returned within `seconds`, each FIFO is opened for writing and closed again,
// as often as it takes, so that every open waiting on one goes on (and reads an
// empty file); and each is held open for reading until the call returns, so that
// an open to write goes on too (and what is written fits the pipe). False then,
// true when it returned in time.
template <typename Call, typename Result>
bool ReturnsWithoutWaitingOnAny(const std::vector<std::string> &fifos, Call call, Result &result, int seconds = 60)
{
    auto running = std::async(std::launch::async, call);
    bool inTime = running.wait_for(std::chrono::seconds(seconds)) == std::future_status::ready;
    std::vector<int> readers;
    for (const std::string &fifo : fifos)
        readers.push_back(inTime ? -1 : ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    while (!inTime && running.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        for (const std::string &fifo : fifos) {
            const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0)
                ::close(writer);
        }
    }
    result = running.get();
    for (const int reader : readers)
        if (reader >= 0)
            ::close(reader);
    return inTime;
}

// The same for one FIFO.
template <typename Call, typename Result>
bool ReturnsWithoutWaitingOn(const std::string &fifo, Call call, Result &result, int seconds = 60)
{
    return ReturnsWithoutWaitingOnAny({fifo}, std::move(call), result, seconds);
}

} // namespace testsupport
