#include "platform/window/SdlVideo.h"

#include "platform/text/Utf.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Window.h"
#include "platform/window/WindowTable.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

namespace platform::window {

SdlVideo &SdlVideo::Instance()
{
    static SdlVideo *video = new SdlVideo; // SDL is never shut down under running threads
    return *video;
}

bool SdlVideo::Start()
{
    const uint32_t self = MessageQueue::CurrentThreadId();
    {
        std::lock_guard lock(m_mutex);
        if (m_started)
            return m_thread == self;
        // The engine hands X11 handles to EGL, so only the X11 driver will do.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return false;
        m_started = true;
        m_thread = self;
    }
    MessageQueue::Current()->SetPump([] { SdlVideo::Instance().Pump(); });
    return true;
}

bool SdlVideo::CreateWindow(const std::u16string &title, int x, int y, int width, int height, NativeWindow &out)
{
    if (!Start())
        return false;
    SDL_Window *window = SDL_CreateWindow(platform::text::ToUtf8(title).c_str(), x, y, width, height, SDL_WINDOW_SHOWN);
    if (!window)
        return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        SDL_DestroyWindow(window);
        return false;
    }
    {
        std::lock_guard lock(m_mutex);
        m_display = info.info.x11.display;
    }
    out.sdlWindow = window;
    out.sdlWindowId = SDL_GetWindowID(window);
    out.x11Window = info.info.x11.window;
    return true;
}

void SdlVideo::DestroyWindow(void *sdlWindow)
{
    if (sdlWindow)
        SDL_DestroyWindow(static_cast<SDL_Window *>(sdlWindow));
}

void *SdlVideo::NativeDisplay()
{
    std::lock_guard lock(m_mutex);
    return m_display;
}

void SdlVideo::Pump()
{
    SDL_PumpEvents();
    SDL_Event events[32];
    for (;;) {
        const int count = SDL_PeepEvents(events, 32, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
        if (count <= 0)
            break;
        m_pending.clear();
        for (int i = 0; i < count; ++i) {
            const SDL_Event &event = events[i];
            if (event.type == SDL_WINDOWEVENT) {
                const HWND window = WindowTable::Instance().FindBySdlWindowId(event.window.windowID);
                if (!window)
                    continue;
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                    PostMessage(window, WM_CLOSE, 0, 0);
                } else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    WindowTable::Instance().SetSize(window, event.window.data1, event.window.data2);
                    PostMessage(window, WM_SIZE, 0, MakePointParam(event.window.data1, event.window.data2));
                }
                continue;
            }
            m_translator.Translate(event, m_pending);
        }
        for (const InputMessage &input : m_pending) {
            if (const HWND window = WindowTable::Instance().FindBySdlWindowId(input.sdlWindowId))
                PostMessage(window, input.message, input.wParam, input.lParam);
        }
    }
}

} // namespace platform::window
