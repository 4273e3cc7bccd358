#pragma once
// Flushes what was written of a file to the disk whenever asked, while the writer
// goes on: the flushes of a large file overlap its writing. One flush at a time;
// asks that come meanwhile make one more. Ended (and joined) before its owner
// closes the descriptor.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace platform::fs {

class DiskFlusher {
public:
    explicit DiskFlusher(int fd);
    void Ask();

    // What a writer keeps to have its file flushed every kStep bytes written: the
    // flusher (and its thread) is made when the file first grows that large.
    class Steps {
    public:
        static constexpr std::uint64_t kStep = std::uint64_t(8) << 20;
        // `size` more bytes were written to fd.
        void Wrote(int fd, std::size_t size);
        // The file starts again from nothing.
        void Restart() { m_written = m_asked = 0; }
        // Ends the flusher: before the file is closed.
        void Stop() { m_flusher.reset(); }

    private:
        std::uint64_t m_written = 0; // since the start, and where the last flush was asked for
        std::uint64_t m_asked = 0;
        std::unique_ptr<DiskFlusher> m_flusher;
    };

private:
    std::mutex m_mutex;
    std::condition_variable_any m_asked;
    bool m_pending = false;
    std::jthread m_thread; // last: stopped and joined first
};

} // namespace platform::fs
