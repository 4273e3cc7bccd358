#include "tavra/include/HashPaths.h"

#include "tavra/src/HashedPath.h"

// Nothing to install: every engine open already asks tavra::HostPath, which asks
// the process-wide lookup once it is on.
extern "C" int tavraInitializeHashPaths(const char16_t *tag)
{
    return tavra::HashedPath::Process().Enable(tag) ? 1 : 0;
}
