#include "platform/process/ChildReaper.h"

#include "platform/process/Pidfd.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace platform::process {
namespace {

// A child without a pidfd (none could be had) is looked at this often.
constexpr int kUnwatchedPollMs = 50;

void Drain(int fd)
{
    std::uint64_t counter = 0;
    while (read(fd, &counter, sizeof counter) < 0 && errno == EINTR) {
    }
}

} // namespace

ChildReaper::ChildReaper(Ended ended) : m_ended(std::move(ended)), m_addedFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    m_thread = std::jthread([this](std::stop_token stop) { Run(std::move(stop)); });
}

ChildReaper::~ChildReaper()
{
    m_thread.request_stop();
    m_thread.join();
    for (const Child &child : m_added)
        if (child.fd >= 0)
            close(child.fd);
    if (m_addedFd >= 0)
        close(m_addedFd);
}

void ChildReaper::Watch(int pid)
{
    {
        std::lock_guard lock(m_mutex);
        m_added.push_back({pid, OpenPidfd(pid)});
    }
    const std::uint64_t one = 1;
    while (m_addedFd >= 0 && write(m_addedFd, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

bool ChildReaper::Reap(const Child &child)
{
    int status = 0;
    pid_t got;
    do
        got = waitpid(child.pid, &status, WNOHANG);
    while (got < 0 && errno == EINTR);
    if (got == 0)
        return false;
    if (got == child.pid)
        m_ended(child.pid, WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0));
    if (child.fd >= 0)
        close(child.fd);
    return true;
}

void ChildReaper::Run(std::stop_token stop)
{
    m_stopWake.Follow(std::move(stop));
    std::vector<Child> children;
    std::vector<pollfd> fds;
    bool unwatched = false;
    for (;;) {
        fds.assign({{m_stopWake.Fd(), POLLIN, 0}, {m_addedFd, POLLIN, 0}});
        for (const Child &child : children)
            fds.push_back({child.fd, POLLIN, 0}); // a negative fd is left out by poll()
        // Without an eventfd for additions, new children are found by looking too.
        const bool look = unwatched || m_addedFd < 0;
        if (poll(fds.data(), fds.size(), look ? kUnwatchedPollMs : -1) < 0 && errno != EINTR)
            break;
        if (fds[0].revents & POLLIN)
            break;
        if (fds[1].revents & POLLIN)
            Drain(m_addedFd);
        std::vector<Child> waiting;
        for (std::size_t i = 0; i < children.size(); ++i) {
            const bool due = children[i].fd < 0 || (fds[i + 2].revents & (POLLIN | POLLHUP | POLLERR));
            if (!due || !Reap(children[i]))
                waiting.push_back(children[i]);
        }
        children.swap(waiting);
        {
            std::lock_guard lock(m_mutex);
            children.insert(children.end(), m_added.begin(), m_added.end());
            m_added.clear();
        }
        unwatched = false;
        for (const Child &child : children)
            unwatched = unwatched || child.fd < 0;
    }
    // Whatever is still watched goes back to the destructor's list to be closed.
    std::lock_guard lock(m_mutex);
    m_added.insert(m_added.end(), children.begin(), children.end());
}

} // namespace platform::process
