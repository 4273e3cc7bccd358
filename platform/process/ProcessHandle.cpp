#include "platform/process/ProcessHandle.h"

#include "platform/fs/DeviceRoot.h"
#include "platform/process/Pidfd.h"
#include "platform/text/Utf.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <fstream>
#include <iterator>

namespace platform::process {
namespace {

// argv[0] as the process was started with: a program started through the program
// table keeps the device root's path it was found at (a link to the executable).
std::string FirstArgument(int pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::string first;
    std::getline(file, first, '\0');
    return first;
}

std::string Executable(int pid)
{
    char buffer[PATH_MAX];
    const ssize_t got = readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), buffer, sizeof buffer - 1);
    return got > 0 ? std::string(buffer, size_t(got)) : std::string();
}

// The phone's path of a host path inside the device root, else empty.
std::u16string InsideDeviceRoot(const std::string &hostPath)
{
    std::string root = platform::fs::DeviceRoot();
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    if (hostPath.size() <= root.size() + 1 || hostPath.compare(0, root.size(), root) != 0 ||
        hostPath[root.size()] != '/')
        return {};
    std::u16string path = platform::text::FromUtf8(hostPath.substr(root.size()));
    for (char16_t &unit : path)
        if (unit == u'/')
            unit = u'\\';
    return path;
}

// Through the system call itself: the C library's header of this Debian release
// declares its wrapper without C linkage.
bool PidfdKill(int fd)
{
    return syscall(SYS_pidfd_send_signal, fd, SIGKILL, nullptr, 0) == 0;
}

} // namespace

std::shared_ptr<ProcessHandle> ProcessHandle::Open(int pid)
{
    if (pid <= 0)
        return nullptr;
    io::UniqueFd fd = OpenPidfd(pid);
    if (!fd)
        return nullptr;
    // Checked after the handle is bound, so the answer is about this very process.
    struct stat info {};
    if (stat(("/proc/" + std::to_string(pid)).c_str(), &info) != 0 || info.st_uid != getuid())
        return nullptr;
    fcntl(fd.Get(), F_SETFD, FD_CLOEXEC);
    return std::shared_ptr<ProcessHandle>(new ProcessHandle(pid, std::move(fd)));
}

ProcessHandle::~ProcessHandle() = default;

bool ProcessHandle::HasEnded()
{
    pollfd one{m_fd.Get(), POLLIN, 0};
    return poll(&one, 1, 0) > 0 && (one.revents & POLLIN);
}

bool ProcessHandle::Wait(uint32_t timeoutMs)
{
    return WaitForAny({this}, timeoutMs) == 0;
}

bool ProcessHandle::Terminate(uint32_t exitCode)
{
    if (HasEnded())
        return false;
    m_exitCode = exitCode;
    return PidfdKill(m_fd.Get());
}

std::u16string ProcessHandle::ProgramPath() const
{
    std::string first = FirstArgument(m_pid);
    // A process just started may still be inside exec: its new program is in place (and
    // names the link's target) before its arguments are. Give it a moment to get there.
    for (int wait = 0; first.empty() && wait < 200 && !Executable(m_pid).empty(); ++wait) {
        usleep(1000);
        first = FirstArgument(m_pid);
    }
    if (!first.empty() && first.front() == '/') {
        if (std::u16string inside = InsideDeviceRoot(first); !inside.empty())
            return inside;
    }
    const std::string executable = Executable(m_pid);
    if (executable.empty())
        return {};
    if (std::u16string inside = InsideDeviceRoot(executable); !inside.empty())
        return inside;
    return platform::text::FromUtf8(executable);
}

} // namespace platform::process
