#include "tavra/include/EngineLibrary.h"

#include "tavra/include/CompressedTexture.h"
#include "tavra/include/FontResource.h"
#include "tavra/include/ImageFormat.h"
#include "tavra/include/ResourceCache.h"

#include <mutex>

namespace {

std::mutex g_startMutex;
int g_starts = 0;

// Made at the first start, so unloading runs it before the library's load-time
// objects go: the resource cache is deleted before the font files are removed,
// and both while Debug::OnTrace can still take their reports, whatever order the
// objects were linked in.
struct UnloadOrder {
    ~UnloadOrder()
    {
        tavra::ResourceCache::Destroy();
        tavra::FontResource::m_FontCache.Clear();
    }
};

} // namespace

extern "C" bool tavraInitialize()
{
    static UnloadOrder s_unload;
    std::lock_guard lock(g_startMutex);
    // The image library is set up, and the compressed texture format registered
    // with it, at its first use.
    if (g_starts++ == 0)
        tavra::InitializeImageLibrary();
    return true;
}

extern "C" void tavraDeinitialize()
{
    std::lock_guard lock(g_startMutex);
    // A stop without a start would take the library from under its other users.
    if (g_starts == 0)
        return;
    if (--g_starts == 0) {
        tavra::DeinitializeImageLibrary();
        if (tavra::ImageLibraryUsers() == 0)
            tavra::CompressedTexture::ForgetImagePlugin();
    }
}

namespace tavra {

int EngineStartCount()
{
    std::lock_guard lock(g_startMutex);
    return g_starts;
}

} // namespace tavra
