#pragma once

#include <SDL2/SDL.h>

// SDL_syswm.h brings in Xlib and its macros (Status, None, Bool): the callers
// that need the window manager's information include it themselves.
struct SDL_SysWMinfo;

// The SDL functions the platform layer calls, each named without its "SDL_".
#define TRELIN_SDL_FUNCTIONS(X)                                                                                        \
    X(SetHint)                                                                                                         \
    X(InitSubSystem)                                                                                                   \
    X(EventState)                                                                                                      \
    X(PeepEvents)                                                                                                      \
    X(PumpEvents)                                                                                                      \
    X(PushEvent)                                                                                                       \
    X(CreateWindow)                                                                                                    \
    X(DestroyWindow)                                                                                                   \
    X(GetWindowID)                                                                                                     \
    X(ShowWindow)                                                                                                      \
    X(HideWindow)                                                                                                      \
    X(RaiseWindow)                                                                                                     \
    X(GetWindowSurface)                                                                                                \
    X(UpdateWindowSurfaceRects)                                                                                        \
    X(ConvertPixels)                                                                                                   \
    X(CreateThread)                                                                                                    \
    X(WaitThread)                                                                                                      \
    X(OpenAudioDevice)                                                                                                 \
    X(PauseAudioDevice)                                                                                                \
    X(LockAudioDevice)                                                                                                 \
    X(UnlockAudioDevice)                                                                                               \
    X(RWFromConstMem)                                                                                                  \
    X(LoadWAV_RW)                                                                                                      \
    X(FreeWAV)                                                                                                         \
    X(BuildAudioCVT)                                                                                                   \
    X(ConvertAudio)

namespace platform::window {

// SDL, loaded by the first window or sound rather than at every program's start:
// with the sound servers, codecs, Wayland and input libraries it pulls in, it is
// about half of the shared libraries a program of ours would otherwise map and
// relocate before main, and every library loaded later (the GL driver among them)
// would look its symbols up past all of them. Loaded privately, it stays loaded for
// the rest of the process.
struct SdlLibrary {
#define TRELIN_SDL_MEMBER(name) decltype(&::SDL_##name) name;
    TRELIN_SDL_FUNCTIONS(TRELIN_SDL_MEMBER)
#undef TRELIN_SDL_MEMBER
    // Declared in SDL_syswm.h, as SDL declares it.
    SDL_bool(SDLCALL *GetWindowWMInfo)(SDL_Window *window, SDL_SysWMinfo *info);

    // The library, loaded on the first call. A system without it (a broken
    // installation: the package is a dependency) stops the program with a message,
    // as the dynamic loader did when the library was linked.
    static const SdlLibrary &Get();
};

} // namespace platform::window
