#include "platform/process/ThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform::process {
namespace {

thread_local int t_level = THREAD_PRIORITY_NORMAL_LEVEL;

} // namespace

bool SetCurrentThreadPriority(int level)
{
    if (level < 0 || level > 7)
        return false;
    t_level = level;
    if (level > THREAD_PRIORITY_NORMAL_LEVEL) {
        // Each level below normal is worth a few nice steps; raising it back is not
        // possible without privileges, which is why only new threads are lowered.
        const int tid = int(syscall(SYS_gettid));
        setpriority(PRIO_PROCESS, id_t(tid), (level - THREAD_PRIORITY_NORMAL_LEVEL) * 4);
    }
    return true;
}

int CurrentThreadPriority()
{
    return t_level;
}

} // namespace platform::process
