#include "platform/process/Pidfd.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace platform::process {

// Through the system call itself: the C library's header of this Debian release
// declares its wrapper without C linkage.
io::UniqueFd OpenPidfd(int pid)
{
    return io::UniqueFd(int(syscall(SYS_pidfd_open, pid, 0)));
}

} // namespace platform::process
