/*
 * Keeps the process-wide host pointer without owning it, null until Set.
 */
#include "shell/ShellHost.h"

namespace Trelin {

namespace {
ShellHost *g_host = nullptr;
}

ShellHost *ShellHost::Get() noexcept { return g_host; }

void ShellHost::Set(ShellHost *host) noexcept { g_host = host; }

} // namespace Trelin
