/*
 * Binds the SDL functions into one table on the first Get; later calls return that same table.
 */
#include "platform/window/SdlLibrary.h"

#include "platform/library/SystemLibrary.h"

namespace platform::window {

namespace {

SdlLibrary LoadSdl()
{
    const library::SystemLibrary library("libSDL2-2.0.so.0", "windows and sound");
    SdlLibrary sdl{};
// Expands once per listed name: ShowWindow binds "SDL_ShowWindow" to sdl.ShowWindow.
#define TRELIN_SDL_BIND(name) library.Bind("SDL_" #name, sdl.name);
    TRELIN_SDL_FUNCTIONS(TRELIN_SDL_BIND)
#undef TRELIN_SDL_BIND
    library.Bind("SDL_GetWindowWMInfo", sdl.GetWindowWMInfo);
    return sdl;
}

} // namespace

const SdlLibrary &SdlLibrary::Get()
{
    static const SdlLibrary library = LoadSdl();
    return library;
}

} // namespace platform::window
