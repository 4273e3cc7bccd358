#include "platform/process/ChildReaper.h"

#include "platform/process/Pidfd.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <iterator>
#include <limits>

namespace platform::process {
namespace {

// A child without a pidfd (none could be had) is looked at this often.
constexpr int kUnwatchedPollMs = 50;

// The descriptors the process may hold now; poll() refuses more entries than that.
std::size_t DescriptorLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
        limit.rlim_cur > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return std::size_t(limit.rlim_cur);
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
    for (Child &child : m_added)
        Release(child.fd);
}

void ChildReaper::Watch(int pid)
{
    // Past its share of the table a child goes without a pidfd, so many children
    // running at once never take the descriptors the process's own files need.
    io::UniqueFd fd;
    if (std::size_t(m_held.load()) < DescriptorLimit() / 2) {
        fd = OpenPidfd(pid);
        if (fd)
            ++m_held;
    }
    {
        std::lock_guard lock(m_mutex);
        m_added.push_back({pid, std::move(fd)});
    }
    const std::uint64_t one = 1;
    if (m_addedFd)
        m_addedFd.WriteAll(&one, sizeof one);
}

void ChildReaper::Release(io::UniqueFd &fd)
{
    if (!fd)
        return;
    fd.Reset();
    --m_held;
}

bool ChildReaper::Reap(Child &child)
{
    int status = 0;
    pid_t got;
    do
        got = waitpid(child.pid, &status, WNOHANG);
    while (got < 0 && errno == EINTR);
    if (got == 0)
        return false;
    // Closed before the owner hears of the end: whoever is told finds it closed.
    Release(child.fd);
    if (got == child.pid)
        m_ended(child.pid,
                WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0));
    return true;
}

void ChildReaper::Run(std::stop_token stop)
{
    m_stopWake.Follow(stop);
    std::vector<Child> children;
    std::vector<pollfd> fds;
    std::vector<std::size_t> entries; // per child: its entry in fds, 0 when it has none
    for (;;) {
        fds.assign({{m_stopWake.Fd(), POLLIN, 0}, {m_addedFd.Get(), POLLIN, 0}}); // a negative fd is left out by poll()
        // Without an eventfd for additions or for the stop, these are found by looking too.
        bool look = !m_addedFd || !m_stopWake.Valid();
        const std::size_t room = DescriptorLimit();
        entries.assign(children.size(), 0);
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (children[i].fd && fds.size() < room) {
                entries[i] = fds.size();
                fds.push_back({children[i].fd.Get(), POLLIN, 0});
            } else {
                look = true;
            }
        }
        bool all = false;
        if (poll(fds.data(), fds.size(), look ? kUnwatchedPollMs : -1) < 0 && errno != EINTR) {
            // Nothing can be waited on now (the kernel is short of memory, or the
            // limit fell below the set): every child is looked at after a pause.
            all = true;
            pollfd wake{m_stopWake.Fd(), POLLIN, 0};
            if (poll(&wake, 1, kUnwatchedPollMs) < 0 && errno != EINTR)
                std::this_thread::sleep_for(std::chrono::milliseconds(kUnwatchedPollMs));
        }
        if (stop.stop_requested())
            break;
        if ((all || (fds[1].revents & POLLIN)) && m_addedFd) {
            std::uint64_t counter = 0;
            m_addedFd.ReadUpTo(&counter, sizeof counter);
        }
        std::vector<Child> waiting;
        for (std::size_t i = 0; i < children.size(); ++i) {
            const bool due =
                all || entries[i] == 0 || (fds[entries[i]].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL));
            if (!due || !Reap(children[i]))
                waiting.push_back(std::move(children[i]));
        }
        children.swap(waiting);
        std::lock_guard lock(m_mutex);
        children.insert(children.end(), std::make_move_iterator(m_added.begin()),
                        std::make_move_iterator(m_added.end()));
        m_added.clear();
    }
    // Whatever is still watched goes back to the destructor's list to be closed.
    std::lock_guard lock(m_mutex);
    m_added.insert(m_added.end(), std::make_move_iterator(children.begin()), std::make_move_iterator(children.end()));
}

} // namespace platform::process
