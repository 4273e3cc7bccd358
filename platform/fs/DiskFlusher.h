#pragma once
// Flushes what was written of a file to the disk whenever asked, while the writer
// goes on: the flushes of a large file overlap its writing. One flush at a time;
// asks that come meanwhile make one more. Ended (and joined) before its owner
// closes the descriptor.
#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform::fs {

class DiskFlusher {
public:
    explicit DiskFlusher(int fd);
    void Ask();

private:
    std::mutex m_mutex;
    std::condition_variable_any m_asked;
    bool m_pending = false;
    std::jthread m_thread; // last: stopped and joined first
};

} // namespace platform::fs
