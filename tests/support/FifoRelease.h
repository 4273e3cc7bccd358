#pragma once
// Tests of code that must never wait on a FIFO put where a file belongs: where the
// code does wait (a blocking open waits for a writer), the test must fail, not hang.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>

namespace testsupport {

// Runs `call` on a thread of its own and gives its result in `result`. When it has
// not returned within `seconds`, the FIFO is opened for writing and closed again,
// as often as it takes, so that every open waiting on it goes on (and reads an
// empty file); and it is held open for reading until the call returns, so that an
// open to write goes on too (and what is written fits the pipe). False then, true
// when it returned in time.
template <typename Call, typename Result>
bool ReturnsWithoutWaitingOn(const std::string &fifo, Call call, Result &result, int seconds = 60)
{
    auto running = std::async(std::launch::async, call);
    bool inTime = running.wait_for(std::chrono::seconds(seconds)) == std::future_status::ready;
    const int reader = inTime ? -1 : ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    while (!inTime && running.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0)
            ::close(writer);
    }
    result = running.get();
    if (reader >= 0)
        ::close(reader);
    return inTime;
}

} // namespace testsupport
