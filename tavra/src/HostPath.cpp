/*
 * Hands an engine path to the platform's path opener, null becoming empty.
 */
#include "tavra/src/HostPath.h"

#include "platform/fs/OpenPath.h"

namespace tavra {

std::string HostPath(const char16_t *path)
{
    return platform::fs::OpenPath(path ? std::u16string_view(path) : std::u16string_view());
}

} // namespace tavra
