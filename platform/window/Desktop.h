#pragma once
// The phone's screen on the user's display: one 480 x 640 display window per process,
// made when the first window asks to live on it (WindowOptions::onDesktop). Windows on
// the desktop are regions of it with their own native windows (the shell's page area
// is drawn by EGL into its own); what lies between them (the strips of the task bar
// and the menu bar) is drawn by the desktop's painters.
//
// Input on the desktop goes, in this order, to the desktop's input filters (the menu
// bar's softkeys, the navigation hardware, the Home key) and then to the window under
// the pointer (mouse) or the foreground window (keys), in that window's coordinates.
//
// The pointer is read from an input-only window that covers the whole desktop above
// its regions: every press, release and motion arrives there from the X server with
// the position where it happened, whichever region or strip lies beneath (see
// PointerDecoder.h for why SDL's mouse events will not do).
#include "platform/window/WindowTypes.h"

#include <SDL2/SDL_rect.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

union SDL_Event;
union _XEvent;

namespace platform::window {

class PointerDecoder;

inline constexpr int kDesktopWidth = 480;
inline constexpr int kDesktopHeight = 640;

// An input event as the desktop sees it, in desktop coordinates.
struct DesktopInput {
    enum class Kind { MouseDown, MouseUp, MouseMove, RightDown, RightUp, Wheel, KeyDown, KeyUp, Text };
    Kind kind = Kind::MouseMove;
    int x = 0;
    int y = 0;
    int wheel = 0;     // Wheel: notches, positive away from the user
    WPARAM key = 0;    // KeyDown/KeyUp: the platform's virtual-key code
    bool repeat = false;
    bool leftHeld = false; // MouseMove: the left button is down
    int clicks = 1;      // MouseDown: presses in quick succession, as the display counts them
    // Pointer input read from the display: when it was made, on the message queues'
    // clock (MessageQueue::Now); 0 when not known (then it counts as made when posted).
    uint32_t made = 0;
    std::u16string text; // Text: the characters typed
};

class Desktop {
public:
    // Called on the desktop's thread once a desktop is made, so that what the shell
    // library draws on it (strips, task bar, hardware keys) can attach without the
    // window layer knowing it. One hook; a later call replaces it.
    using CreatedHook = void (*)();
    static void SetCreatedHook(CreatedHook hook);

    static Desktop &Instance();

    // The desktop's display window exists (made by the first onDesktop window).
    bool Exists() const;

    // A filter sees every desktop input first; answering true consumes it. Filters run
    // on the desktop's thread in the order they were added. The id removes it again.
    using InputFilter = std::function<bool(const DesktopInput &input)>;
    int AddInputFilter(InputFilter filter);
    void RemoveInputFilter(int id);

    // A painter draws a part of the desktop outside its windows: called with the
    // desktop's 32-bit XRGB pixels (row stride in pixels) whenever the desktop is
    // exposed or Invalidate is called. Painters run in the order they were added.
    using Painter = std::function<void(uint32_t *pixels, int stride, int width, int height)>;
    int AddPainter(Painter painter);
    void RemovePainter(int id);
    // Repaints on the desktop's thread (now when called there, else at its next wait).
    void Invalidate();

    // Test hook: the event takes the same road as real input from the display: keys
    // from SDL's queue on, pointer input from where the desktop has read it off its
    // input window. Any thread; false when there is no desktop.
    bool Inject(const DesktopInput &input);

    // The desktop's pixels as last painted outside its windows (XRGB), for tests; false
    // before the first paint (a hidden desktop is first painted when it is shown).
    bool ReadPixel(int x, int y, uint32_t &xrgb) const;

    // The window layer's side. Makes the desktop on the video thread the first time
    // (false when there is no display or the calling thread does not own the video),
    // shown or not yet; Show shows it (video thread).
    bool Create(const std::u16string &title, bool shown = true);
    void Show();
    // Puts the desktop as a whole above the display's other windows (another
    // program's desktop among them), shown first when it is hidden (video thread).
    void Raise();
    // Once none of its windows shows, the desktop leaves the display as a whole:
    // what lies under it (another program's desktop) is seen and takes the input,
    // rather than strips around an empty hole. The next window shown brings it back
    // (video thread).
    void HideWhenEmpty();
    // After a window on it was shown or hidden: repaints where that changed what
    // shows of the desktop (video thread).
    void RegionsChanged();
    unsigned long NativeWindow() const;
    // The input-only window over the desktop (0 before Create).
    unsigned long InputWindow() const;
    // An event of SDL's queue: true when it was the desktop's (and is dealt with).
    bool HandleEvent(const SDL_Event &event);
    // A raw event of the display: true when it was the input window's (and is dealt with).
    bool HandleNativeEvent(const _XEvent &event);

private:
    Desktop();
    ~Desktop();
    bool Route(const DesktopInput &input);
    // Pointer input, after the filters: to the window under it (or that holds the press).
    void DeliverPointer(const DesktopInput &input);
    void DeliverKeys(const SDL_Event &event);
    void Paint();
    // Paints the desktop's pixels (m_pixels) outside its windows; false without memory.
    bool Compose();
    // Before the first map: the painted strips made the X11 window's background, so
    // that the server shows them from the moment it maps it. False when not done.
    bool KeepBandsAsBackground(void *display, unsigned long native);
    // Puts the pixels of the last paint into the window again.
    void PutBands();

    mutable std::mutex m_mutex;
    void *m_sdlWindow = nullptr;
    uint32_t m_sdlWindowId = 0;
    unsigned long m_nativeWindow = 0;
    unsigned long m_inputWindow = 0;
    std::unique_ptr<PointerDecoder> m_pointer; // the desktop's thread only
    int m_nextId = 1;
    std::vector<std::pair<int, InputFilter>> m_filters;
    std::vector<std::pair<int, Painter>> m_painters;
    // Mapped, not from the C heap: only the bands that show are ever written, and
    // pages of the heap can be in memory before their first write (the start heap
    // puts its growth in place ahead).
    struct FreePixels {
        void operator()(uint32_t *pixels) const;
    };
    using Pixels = std::unique_ptr<uint32_t, FreePixels>;
    Pixels m_pixels;
    Pixels m_canvas; // the video thread's, for the next paint
    HWND m_captured = nullptr;
    std::atomic<bool> m_repaintQueued{false};
    std::atomic<bool> m_shown{false}; // painting waits until it is
    std::atomic<bool> m_fresh{false}; // the window holds the last paint, and nothing changed since
    std::atomic<bool> m_mapped{false}; // Show mapped it (until it is hidden)
    // m_pixels hold the paint for the mapping, not yet put, and nothing changed since.
    std::atomic<bool> m_composed{false};
    std::vector<SDL_Rect> m_composedBands; // of the last Compose (video thread)
};

// Test hook for any on-screen window (on the desktop or not): the event takes the same
// road as real input, in the window's own coordinates. False for a window that is not
// on screen.
bool InjectInput(HWND window, const DesktopInput &input);

} // namespace platform::window
