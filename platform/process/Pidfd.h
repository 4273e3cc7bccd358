#pragma once
// A pidfd: a descriptor of one process that becomes readable when it ends and
// names it even after its pid is reused. Close-on-exec, as the kernel makes it.
#include "platform/io/UniqueFd.h"

namespace platform::process {

// Holds nothing when the process is gone or no descriptor could be had.
io::UniqueFd OpenPidfd(int pid);

} // namespace platform::process
