/*
 * Runs fdatasync on a thread of its own, woken through a flag that merges repeated requests.
 */
#include "platform/fs/DiskFlusher.h"

#include <unistd.h>

#include <stop_token>

namespace platform::fs {

DiskFlusher::DiskFlusher(int fd)
    : m_thread([this, fd](std::stop_token stop) {
          std::unique_lock lock(m_mutex);
          while (m_asked.wait(lock, stop, [this] { return m_pending; })) {
              m_pending = false;
              // Unlocked during the flush so that Ask never waits for the disk; a request made
              // meanwhile sets m_pending again and brings another round.
              lock.unlock();
              ::fdatasync(fd);
              lock.lock();
          }
      })
{}

void DiskFlusher::Ask()
{
    {
        std::lock_guard lock(m_mutex);
        m_pending = true;
    }
    m_asked.notify_one();
}

void DiskFlusher::Steps::Wrote(int fd, std::size_t size)
{
    m_written += size;
    if (m_written - m_asked < kStep)
        return;
    if (!m_flusher)
        m_flusher = std::make_unique<DiskFlusher>(fd);
    m_flusher->Ask();
    m_asked = m_written;
}

} // namespace platform::fs
