#pragma once
// The platform's thread priority levels (0 time-critical to 7 idle, 3 normal) on
// the calling thread. Levels below normal lower the thread's nice value; levels
// above normal are kept as asked but need privileges the desktop lacks, so the
// scheduler treats them as normal.
namespace platform::process {

inline constexpr int THREAD_PRIORITY_NORMAL_LEVEL = 3;

// False for a level outside 0 to 7.
bool SetCurrentThreadPriority(int level);
// The level last set on this thread (normal until then).
int CurrentThreadPriority();

} // namespace platform::process
