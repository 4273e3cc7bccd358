#include "tavra/include/EngineLibrary.h"

#include "tavra/include/CompressedTexture.h"
#include "tavra/include/ImageFormat.h"

#include <mutex>

namespace {

std::mutex g_startMutex;
int g_starts = 0;

} // namespace

extern "C" bool tavraInitialize()
{
    std::lock_guard lock(g_startMutex);
    if (g_starts++ == 0) {
        tavra::InitializeImageLibrary();
        tavra::CompressedTexture::RegisterImagePlugin();
    }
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
