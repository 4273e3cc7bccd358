#include "platform/gdi/FreeTypeLibrary.h"

namespace platform::gdi {

std::mutex &FreeTypeLock()
{
    static std::mutex lock;
    return lock;
}

FT_Library FreeTypeLibrary()
{
    // Never released: fonts may outlive every other static at exit.
    static FT_Library library = [] {
        FT_Library made = nullptr;
        if (FT_Init_FreeType(&made) != 0)
            made = nullptr;
        return made;
    }();
    return library;
}

} // namespace platform::gdi
