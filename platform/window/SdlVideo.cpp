#include "platform/window/SdlVideo.h"

#include "platform/text/Utf.h"
#include "platform/window/Desktop.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/SdlLibrary.h"
#include "platform/window/Window.h"
#include "platform/window/WindowTable.h"

#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace platform::window {

namespace {

// SDL's video connects to the session bus (input methods, the screen saver). Where
// there is none, the bus library forks a helper to start one, which costs the start
// a fork of the whole process and, without the helper installed, gains nothing. With
// no bus named and none at its usual place, SDL is told there is none to reach
// (true: told so; the caller takes the word back once the video has started, so that
// programs the shell starts see the environment it was given).
bool AvoidStartingSessionBus()
{
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        return false;
    if (const char *runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        struct stat status {};
        if (stat((std::string(runtime) + "/bus").c_str(), &status) == 0 && S_ISSOCK(status.st_mode))
            return false;
    }
    return setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0) == 0;
}

bool InitialiseVideo()
{
    const SdlLibrary &sdl = SdlLibrary::Get();
    // The engine hands X11 handles to EGL, so only the X11 driver will do.
    sdl.SetHint(SDL_HINT_VIDEODRIVER, "x11");
    sdl.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The desktop's strips are drawn into the window's own framebuffer; a GL one would
    // make SDL re-create the window, and the native window EGL draws into with it.
    sdl.SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return sdl.InitSubSystem(SDL_INIT_VIDEO) == 0;
}

} // namespace

SdlVideo &SdlVideo::Instance()
{
    static SdlVideo *video = new SdlVideo; // SDL is never shut down under running threads
    return *video;
}

void SdlVideo::StartAhead()
{
    const uint32_t self = MessageQueue::CurrentThreadId();
    std::lock_guard lock(m_mutex);
    if (m_started || m_thread != 0)
        return;
    m_thread = self;
    // The environment is changed here, before the thread reads it, and put back by
    // the Start that takes over.
    m_ahead.busWithheld = AvoidStartingSessionBus();
    // Loaded here: a library load on the thread would hold the dynamic loader against
    // the caller's own loads.
    const SdlLibrary &sdl = SdlLibrary::Get();
    m_ahead.callerLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    if (m_ahead.callerLocale)
        uselocale(m_ahead.callerLocale);
    m_ahead.thread = sdl.CreateThread(
        [](void *video) {
            static_cast<SdlVideo *>(video)->m_ahead.initialised = InitialiseVideo();
            return 0;
        },
        "video start", this);
    if (m_ahead.thread)
        return;
    // No thread: the video starts in Start, as without this.
    if (m_ahead.busWithheld)
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    m_ahead.busWithheld = false;
    RestoreCallerLocale();
    m_thread = 0;
}

void SdlVideo::RestoreCallerLocale()
{
    if (!m_ahead.callerLocale)
        return;
    uselocale(LC_GLOBAL_LOCALE);
    freelocale(m_ahead.callerLocale);
    m_ahead.callerLocale = locale_t(0);
}

bool SdlVideo::TakeOverAhead(bool &initialised, bool &busWithheld)
{
    if (!m_ahead.thread)
        return false;
    SdlLibrary::Get().WaitThread(m_ahead.thread, nullptr);
    m_ahead.thread = nullptr;
    initialised = m_ahead.initialised;
    busWithheld = m_ahead.busWithheld;
    // On the thread that asked for it (Start refuses the others).
    RestoreCallerLocale();
    return true;
}

bool SdlVideo::Start()
{
    const uint32_t self = MessageQueue::CurrentThreadId();
    std::lock_guard lock(m_mutex);
    // Started, or started ahead for another thread.
    if (m_started || (m_thread != 0 && m_thread != self))
        return m_started && m_thread == self;
    bool initialised = false;
    bool busWithheld = false;
    if (!TakeOverAhead(initialised, busWithheld)) {
        busWithheld = AvoidStartingSessionBus();
        initialised = InitialiseVideo();
    }
    // Another thread may be reading the environment meanwhile (the GL driver, started
    // ahead): the variable went in last, so taking it out moves only the list's end,
    // and no reader misses another variable.
    if (busWithheld)
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    if (!initialised) {
        m_thread = 0;
        return false;
    }
    const SdlLibrary &sdl = SdlLibrary::Get();
    // Events of native windows SDL did not make (the desktop's regions) arrive raw.
    sdl.EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    m_started = true;
    m_thread = self;
    m_queue = MessageQueue::Current();
    return true;
}

void SdlVideo::WatchDisplay()
{
    void *display;
    std::shared_ptr<MessageQueue> queue;
    {
        std::lock_guard lock(m_mutex);
        if (m_watching || !m_display)
            return;
        m_watching = true;
        display = m_display;
        queue = m_queue.lock();
    }
    if (queue) {
        queue->SetPump([] { SdlVideo::Instance().Pump(); }, ConnectionNumber(static_cast<Display *>(display)),
                       [] { return SdlVideo::Instance().InputPending(); });
    }
}

bool SdlVideo::InputPending()
{
    void *display = NativeDisplay();
    // Flushes our requests too: a request left in the buffer would never be answered.
    if (display && XEventsQueued(static_cast<Display *>(display), QueuedAfterFlush) > 0)
        return true;
    return SdlLibrary::Get().PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
}

bool SdlVideo::CreateWindow(const std::u16string &title, int x, int y, int width, int height, NativeWindow &out,
                            bool shown)
{
    if (!Start())
        return false;
    const SdlLibrary &sdl = SdlLibrary::Get();
    SDL_Window *window = sdl.CreateWindow(platform::text::ToUtf8(title).c_str(), x, y, width, height,
                                          shown ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
    if (!window)
        return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!sdl.GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        sdl.DestroyWindow(window);
        return false;
    }
    {
        std::lock_guard lock(m_mutex);
        m_display = info.info.x11.display;
    }
    WatchDisplay();
    out.sdlWindow = window;
    out.sdlWindowId = sdl.GetWindowID(window);
    out.x11Window = info.info.x11.window;
    return true;
}

void SdlVideo::DestroyWindow(void *sdlWindow)
{
    if (sdlWindow)
        SdlLibrary::Get().DestroyWindow(static_cast<SDL_Window *>(sdlWindow));
}

unsigned long SdlVideo::CreateChild(unsigned long parent, int x, int y, int width, int height, bool mapped)
{
    auto *display = static_cast<Display *>(NativeDisplay());
    if (!display || !parent || width < 1 || height < 1)
        return 0;
    // No background: a black one would show before the owner's first picture.
    XSetWindowAttributes attributes{};
    attributes.background_pixmap = None;
    const Window child = XCreateWindow(display, parent, x, y, static_cast<unsigned>(width),
                                       static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                       CWBackPixmap, &attributes);
    if (!child)
        return 0;
    // Only exposure: keys go on to the desktop window, and the pointer is taken by the
    // input window above.
    XSelectInput(display, child, ExposureMask);
    if (mapped)
        XMapWindow(display, child);
    KeepInputOnTop(display);
    XFlush(display);
    return child;
}

unsigned long SdlVideo::CreateInputWindow(unsigned long parent, int width, int height)
{
    auto *display = static_cast<Display *>(NativeDisplay());
    if (!display || !parent || width < 1 || height < 1)
        return 0;
    const Window input = XCreateWindow(display, parent, 0, 0, static_cast<unsigned>(width),
                                       static_cast<unsigned>(height), 0, 0, InputOnly, CopyFromParent, 0, nullptr);
    if (!input)
        return 0;
    // Keys are not taken here: they go on to the desktop window, as SDL expects them.
    XSelectInput(display, input, ButtonPressMask | ButtonReleaseMask | PointerMotionMask);
    XMapRaised(display, input);
    XFlush(display);
    return input;
}

void SdlVideo::KeepInputOnTop(void *display)
{
    if (const unsigned long input = Desktop::Instance().InputWindow())
        XRaiseWindow(static_cast<Display *>(display), input);
}

void SdlVideo::DestroyChild(unsigned long child)
{
    auto *display = static_cast<Display *>(NativeDisplay());
    if (display && child) {
        XDestroyWindow(display, child);
        XFlush(display);
    }
}

void SdlVideo::ShowNative(HWND window, bool show, bool raise)
{
    WindowTable::Window record;
    if (!WindowTable::Instance().Get(window, record) || (!record.sdlWindow && !record.onDesktop))
        return;
    auto queue = VideoQueue();
    if (!queue)
        return;
    auto apply = [record, show, raise]() -> LRESULT {
        if (record.sdlWindow) {
            auto *sdlWindow = static_cast<SDL_Window *>(record.sdlWindow);
            const SdlLibrary &sdl = SdlLibrary::Get();
            if (show) {
                sdl.ShowWindow(sdlWindow);
                if (raise)
                    sdl.RaiseWindow(sdlWindow);
            } else {
                sdl.HideWindow(sdlWindow);
            }
        } else if (auto *display = static_cast<Display *>(SdlVideo::Instance().NativeDisplay())) {
            if (show) {
                XMapWindow(display, record.nativeWindow);
                // The desktop appears with the first window shown on it.
                Desktop::Instance().Show();
                // Mapped, the region showed the picture its owner kept as its background
                // (see ShmPresenter::KeepAsBackground); from here on it draws in sight.
                XSetWindowBackgroundPixmap(display, record.nativeWindow, None);
                if (raise) {
                    XRaiseWindow(display, record.nativeWindow);
                    SdlVideo::Instance().KeepInputOnTop(display);
                    // The window comes to the front with the desktop it lies on.
                    Desktop::Instance().Raise();
                }
            } else {
                XUnmapWindow(display, record.nativeWindow);
                Desktop::Instance().HideWhenEmpty();
            }
            XFlush(display);
            Desktop::Instance().RegionsChanged();
        }
        return 0;
    };
    if (queue->IsCurrentThread())
        apply();
    else
        queue->PostTask(apply);
}

void *SdlVideo::NativeDisplay()
{
    std::lock_guard lock(m_mutex);
    return m_display;
}

std::shared_ptr<MessageQueue> SdlVideo::VideoQueue()
{
    std::lock_guard lock(m_mutex);
    return m_queue.lock();
}

bool SdlVideo::Push(SDL_Event &event)
{
    auto queue = VideoQueue();
    if (!queue)
        return false;
    if (SdlLibrary::Get().PushEvent(&event) != 1)
        return false;
    queue->Wake();
    return true;
}

void SdlVideo::HandleSysWm(const SDL_Event &event)
{
    if (!event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return;
    const XEvent &xevent = event.syswm.msg->msg.x11.event;
    if (Desktop::Instance().HandleNativeEvent(xevent))
        return;
    if (xevent.type != Expose || xevent.xexpose.count != 0)
        return;
    // A desktop region was uncovered: its owner repaints it, as on the device.
    for (const WindowTable::Window &region : WindowTable::Instance().DesktopWindows()) {
        if (region.nativeWindow == xevent.xexpose.window) {
            if (const HWND handle = WindowTable::Instance().FindByNativeWindow(region.nativeWindow))
                PostMessage(handle, WM_PAINT, 0, 0);
        }
    }
}

void SdlVideo::Pump()
{
    const SdlLibrary &sdl = SdlLibrary::Get();
    sdl.PumpEvents();
    SDL_Event events[32];
    Desktop &desktop = Desktop::Instance();
    for (;;) {
        const int count = sdl.PeepEvents(events, 32, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
        if (count <= 0)
            break;
        m_pending.clear();
        for (int i = 0; i < count; ++i) {
            const SDL_Event &event = events[i];
            if (event.type == SDL_SYSWMEVENT) {
                HandleSysWm(event);
                continue;
            }
            if (desktop.HandleEvent(event))
                continue;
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
                PostMessage(window, WindowTable::Instance().PressMessage(window, input.message), input.wParam,
                            input.lParam);
        }
    }
}

} // namespace platform::window
