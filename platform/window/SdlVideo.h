#pragma once
// SDL's video subsystem on X11: on-screen windows and their input. One thread owns
// the video and pumps SDL's events: the first thread to make an on-screen window, or
// the one that asked for the video ahead (SDL's start then runs on a thread of its
// own; on X11 nothing of that start is bound to the thread that ran it). The owner's
// message queue pumps SDL while taking messages (waiting on the display connection
// in between) and posts the translated input to the windows.
#include "platform/window/InputTranslator.h"
#include "platform/window/WindowTypes.h"

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_thread.h>
#include <locale.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform::window {

class MessageQueue;

class SdlVideo {
public:
    struct NativeWindow {
        void *sdlWindow = nullptr;
        uint32_t sdlWindowId = 0;
        unsigned long x11Window = 0;
    };

    static SdlVideo &Instance();

    // Starts the video on the calling thread the first time. False when there is
    // no display, or when another thread owns the video.
    bool Start();
    // Starts the video for the calling thread on a thread of its own, for the calling
    // thread's Start to take over (once, before any Start; later calls do nothing).
    // SDL's own start (the display connections, the keyboard and its input method,
    // which reads the locale's whole compose table) then goes on beside the caller's.
    // As SDL starts it sets the process's locale from the environment for a moment:
    // until its Start, the calling thread keeps a locale of its own, the process's
    // usual "C". The video belongs to the calling thread from here on.
    void StartAhead();

    bool CreateWindow(const std::u16string &title, int x, int y, int width, int height, NativeWindow &out,
                      bool shown = true);
    void DestroyWindow(void *sdlWindow);
    // A native child window of the given native window, mapped or not yet; the X
    // server paints nothing into it (no background), its owner does. 0 on failure.
    // Video thread only.
    unsigned long CreateChild(unsigned long parent, int x, int y, int width, int height, bool mapped = true);
    void DestroyChild(unsigned long child);
    // An input-only window over the whole of the given native window, above its
    // children (kept there as children come and rise), that takes pointer presses,
    // releases and motion; 0 on failure. Video thread only.
    unsigned long CreateInputWindow(unsigned long parent, int width, int height);

    // Shows or hides the window's native window (none for a hidden window), on the
    // video thread; raise brings it to the top as well.
    void ShowNative(HWND window, bool show, bool raise);

    // The X11 display of the video, once started; else null.
    void *NativeDisplay();
    // The video thread's queue, once started; else null.
    std::shared_ptr<MessageQueue> VideoQueue();

    // Puts an event into SDL's queue, as if it came from the display, and wakes the
    // video thread. Any thread.
    bool Push(SDL_Event &event);

    // Takes SDL's pending events and posts what they become. Video thread only.
    void Pump();

private:
    SdlVideo() = default;
    void WatchDisplay();
    bool InputPending();
    void HandleSysWm(const SDL_Event &event);
    // Puts the desktop's input window back above the regions (after one was made or raised).
    void KeepInputOnTop(void *display);

    // What StartAhead began: taken over by its caller's Start.
    struct Ahead {
        // One of SDL's own: what SDL keeps for a thread goes when it ends.
        SDL_Thread *thread = nullptr;
        bool initialised = false; // written by the thread, read once it is joined
        bool busWithheld = false;
        locale_t callerLocale = locale_t(0);
    };
    bool TakeOverAhead(bool &initialised, bool &busWithheld);
    void RestoreCallerLocale();

    std::mutex m_mutex;
    Ahead m_ahead;
    bool m_started = false;
    bool m_watching = false;
    uint32_t m_thread = 0; // the video's thread, from StartAhead or Start on
    void *m_display = nullptr;
    std::weak_ptr<MessageQueue> m_queue;
    InputTranslator m_translator;
    std::vector<InputMessage> m_pending;
};

} // namespace platform::window
