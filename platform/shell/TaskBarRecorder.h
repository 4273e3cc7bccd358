#pragma once
// What the task bar remembers of the messages it is sent: the newest ones in
// memory and a log file that tests of other processes read, one line
// "<message> <wParam> <lParam>" each. Any same-user peer may post to the task bar
// as often as it likes, so both are bounded: memory keeps the last `capacity`
// messages, and the log rolls over to "<file>.1" (replacing an older one) before
// it would grow past `logLimit` bytes. Safe from any thread.
#include "platform/io/UniqueFd.h"
#include "platform/window/WindowTypes.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace platform::shell {

struct TaskBarMessage {
    platform::window::UINT message;
    platform::window::WPARAM wParam;
    platform::window::LPARAM lParam;
};

class TaskBarRecorder {
public:
    static constexpr std::size_t kDefaultCapacity = 1000;
    static constexpr std::size_t kDefaultLogLimit = 64 * 1024;

    // An empty path keeps no log.
    TaskBarRecorder(std::size_t capacity, std::string logPath, std::size_t logLimit);
    ~TaskBarRecorder();
    TaskBarRecorder(const TaskBarRecorder &) = delete;
    TaskBarRecorder &operator=(const TaskBarRecorder &) = delete;

    void Record(const TaskBarMessage &message);
    // Oldest first, at most `capacity` of them.
    std::vector<TaskBarMessage> Received() const;
    void Clear();
    // Changes where the log goes from the next message on.
    void SetLogPath(std::string path);
    const std::string &LogPath() const noexcept { return m_logPath; }

private:
    void AppendToLog(const TaskBarMessage &message);
    void CloseLog();

    mutable std::mutex m_mutex;
    std::size_t m_capacity;
    std::size_t m_logLimit;
    std::deque<TaskBarMessage> m_received;
    std::string m_logPath;
    platform::io::UniqueFd m_fd;
    std::size_t m_logSize = 0;
};

} // namespace platform::shell
