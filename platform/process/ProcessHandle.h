#pragma once
// A process as a handle to wait for and end: a program this process started
// (Program.h) or any process of the same user, such as the owner of a window found
// by class (Window.h: GetWindowProcessId, whose answer the kernel vouches for). The
// handle stays bound to that very process even after its id is reused.
#include "platform/io/UniqueFd.h"
#include "platform/process/Waitable.h"

#include <memory>
#include <string>

namespace platform::process {

class ProcessHandle : public Waitable {
public:
    // Null when there is no such process or it belongs to another user.
    static std::shared_ptr<ProcessHandle> Open(int pid);

    ~ProcessHandle() override;
    ProcessHandle(const ProcessHandle &) = delete;
    ProcessHandle &operator=(const ProcessHandle &) = delete;

    int Pid() const { return m_pid; }
    bool HasEnded();
    // Waits up to timeoutMs (kInfinite: no limit); true when the process has ended.
    bool Wait(uint32_t timeoutMs);
    // Ends the process at once. The platform's exit code cannot be given to a process
    // ended here (it ends by SIGKILL, and its parent sees that); the code is kept for
    // ExitCodeGiven. False when it had ended already or could not be ended.
    bool Terminate(uint32_t exitCode);
    uint32_t ExitCodeGiven() const { return m_exitCode; }

    // The program the process runs, as the phone names it ("\Windows\cprog.exe") when
    // it lies in the device root, else its host path; empty when it cannot be read.
    std::u16string ProgramPath() const;

    int WaitDescriptor() override { return m_fd.Get(); }
    bool TryTake() override { return HasEnded(); }

private:
    ProcessHandle(int pid, io::UniqueFd fd) : m_pid(pid), m_fd(std::move(fd)) {}
    int m_pid;
    io::UniqueFd m_fd; // the process's pidfd
    uint32_t m_exitCode = 0;
};

} // namespace platform::process
