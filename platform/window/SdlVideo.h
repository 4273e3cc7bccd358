#pragma once
// SDL's video subsystem on X11: on-screen windows and their input. SDL wants its
// events pumped by the thread that started it, so the first thread to make an
// on-screen window owns the video; its message queue pumps SDL while taking
// messages and posts the translated input to the windows.
#include "platform/window/InputTranslator.h"
#include "platform/window/WindowTypes.h"

#include <mutex>
#include <string>
#include <vector>

namespace platform::window {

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

    bool CreateWindow(const std::u16string &title, int x, int y, int width, int height, NativeWindow &out);
    void DestroyWindow(void *sdlWindow);

    // The X11 display of the video, once started; else null.
    void *NativeDisplay();

    // Takes SDL's pending events and posts what they become. Video thread only.
    void Pump();

private:
    SdlVideo() = default;

    std::mutex m_mutex;
    bool m_started = false;
    uint32_t m_thread = 0;
    void *m_display = nullptr;
    InputTranslator m_translator;
    std::vector<InputMessage> m_pending;
};

} // namespace platform::window
