#include "platform/window/SdlLibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace platform::window {

namespace {

constexpr const char *kSdlSoname = "libSDL2-2.0.so.0";

[[noreturn]] void FailToLoadSdl(const char *what)
{
    std::fprintf(stderr, "Trelin: cannot load %s for windows and sound: %s\n", kSdlSoname, what ? what : "unknown error");
    std::abort();
}

template <class Function>
void BindSdl(void *handle, const char *name, Function &slot)
{
    void *symbol = dlsym(handle, name);
    if (!symbol)
        FailToLoadSdl(dlerror());
    slot = reinterpret_cast<Function>(symbol);
}

SdlLibrary LoadSdl()
{
    void *handle = dlopen(kSdlSoname, RTLD_LAZY | RTLD_LOCAL);
    if (!handle)
        FailToLoadSdl(dlerror());
    SdlLibrary sdl{};
#define TRELIN_SDL_BIND(name) BindSdl(handle, "SDL_" #name, sdl.name);
    TRELIN_SDL_FUNCTIONS(TRELIN_SDL_BIND)
#undef TRELIN_SDL_BIND
    BindSdl(handle, "SDL_GetWindowWMInfo", sdl.GetWindowWMInfo);
    return sdl;
}

} // namespace

const SdlLibrary &SdlLibrary::Get()
{
    static const SdlLibrary library = LoadSdl();
    return library;
}

} // namespace platform::window
