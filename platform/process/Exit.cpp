/*
 * Ends the process through _exit, so unflushed stdio output is lost too.
 */
#include "platform/process/Exit.h"

#include <unistd.h>

namespace platform::process {

void ExitNow(int code) noexcept
{
    ::_exit(code);
}

} // namespace platform::process
