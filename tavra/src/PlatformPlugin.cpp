/*
 * Hands out a new GLES platform for an exact name match; another name leaves `out` untouched, a
 * failed allocation leaves it null.
 */
#include "tavra/include/PlatformPlugin.h"

#include "tavra/include/Debug.h"
#include "tavra/include/GLESPlatform.h"

#include <new>

namespace tavra {

bool GLESPlatformPlugin::Create(const Bstrlib::BString &platformName, Platform *&out)
{
    if (platformName.view() != GLESPlatform::kName)
        return false;
    out = new (std::nothrow) GLESPlatform;
    if (!out) {
        TAVRA_ASSERT(false);
        return false;
    }
    return true;
}

} // namespace tavra
