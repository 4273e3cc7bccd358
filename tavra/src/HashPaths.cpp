#include "tavra/include/HashPaths.h"

#include "tavra/src/HashedPath.h"

// Turning the process-wide lookup on installs it beneath every file open of the
// process (the platform's, the engine's and the shell's alike).
extern "C" int tavraInitializeHashPaths(const char16_t *tag)
{
    return tavra::HashedPath::Process().Enable(tag) ? 1 : 0;
}
