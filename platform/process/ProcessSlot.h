#pragma once
// Process-wide pointer cells. The foundation is linked statically into more than
// one module of a process (the engine library and the shell program), so state
// that must exist once per process lives here, in the one shared library.
#include <atomic>
#include <string_view>

namespace platform::process {

// The cell of that name: created empty on first use, never moved or freed, and
// the same cell for every caller in the process. Callers update it atomically.
std::atomic<void *> &ProcessSlot(std::string_view name);

} // namespace platform::process
