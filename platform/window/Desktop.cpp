/*
 * Keeps one SDL window as the desktop on which the windows of WindowTable lie as regions, and
 * paints the rows between them. Painters fill an off-screen picture in Compose, and Paint copies
 * its uncovered bands to the window's surface; m_fresh and m_composed tell which of these steps
 * can be spared. Pointer input comes from a separate X11 input window, keys and text from SDL
 * events; both pass the input filters in Route before they are posted to a window. Painting and
 * delivery run on the video queue's thread, while m_mutex guards the handles, lists and pixels
 * that other threads may ask for.
 */
#include "platform/window/Desktop.h"

#include "platform/text/Utf.h"
#include "platform/window/Foreground.h"
#include "platform/window/InputTranslator.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/PointerDecoder.h"
#include "platform/window/SdlLibrary.h"
#include "platform/window/SdlVideo.h"
#include "platform/window/Window.h"
#include "platform/window/WindowTable.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace platform::window {
namespace {

// Used both to map and to unmap a picture, so the two sizes cannot drift apart.
constexpr size_t kPixelBytes = size_t(kDesktopWidth) * kDesktopHeight * sizeof(uint32_t);

// The desktop's rows that no region covers, top to bottom: the regions are the
// engine's to draw, the rest is the desktop's to show.
std::vector<SDL_Rect> UncoveredBands()
{
    std::vector<std::pair<int, int>> covered;
    for (const WindowTable::Window &region : WindowTable::Instance().DesktopWindows())
        covered.emplace_back(region.y, region.y + region.height);
    // Sorted by top edge so that one sweep finds the gaps. `y` is the first row not yet accounted
    // for: regions over rows 100 to 300 and 200 to 400 leave a band from 0 to 100 and one from 400
    // down. A region counts as covering its rows over the full width, whatever its x.
    std::sort(covered.begin(), covered.end());
    std::vector<SDL_Rect> bands;
    int y = 0;
    for (const auto &[top, bottom] : covered) {
        if (top > y)
            bands.push_back({0, y, kDesktopWidth, std::min(top, kDesktopHeight) - y});
        // The maximum matters when a region lies within the rows of an earlier one: its smaller
        // bottom must not move the sweep back up.
        y = std::max(y, bottom);
    }
    if (y < kDesktopHeight)
        bands.push_back({0, y, kDesktopWidth, kDesktopHeight - y});
    return bands;
}

// The bands as far as they fall on the window's surface.
std::vector<SDL_Rect> SurfaceBands(const std::vector<SDL_Rect> &bands, const SDL_Surface *surface)
{
    // The surface may be smaller than the desktop's picture, and both the copy and the update must
    // stay inside it. On a surface of 450 rows, a band over rows 400 to 480 shrinks to 50 rows,
    // and one that starts at 450 or below is dropped.
    const int width = std::min(surface->w, kDesktopWidth);
    const int height = std::min(surface->h, kDesktopHeight);
    std::vector<SDL_Rect> rects;
    for (const SDL_Rect &band : bands) {
        const int bottom = std::min(band.y + band.h, height);
        if (band.y < bottom)
            rects.push_back({0, band.y, width, bottom - band.y});
    }
    return rects;
}

// Set while libraries load, before any desktop is made.
constinit std::atomic<Desktop::CreatedHook> g_createdHook{nullptr};

// SDL's key for a virtual-key code, for injected keys; SDLK_UNKNOWN when none.
SDL_Keycode SdlKey(WPARAM virtualKey)
{
    static const SDL_Keycode candidates[] = {
        SDLK_BACKSPACE, SDLK_TAB, SDLK_RETURN, SDLK_LSHIFT, SDLK_LCTRL, SDLK_LALT, SDLK_ESCAPE, SDLK_SPACE,
        SDLK_PAGEUP, SDLK_PAGEDOWN, SDLK_END, SDLK_HOME, SDLK_LEFT, SDLK_UP, SDLK_RIGHT, SDLK_DOWN, SDLK_INSERT,
        SDLK_DELETE, SDLK_KP_0, SDLK_KP_MULTIPLY, SDLK_KP_PLUS, SDLK_KP_MINUS, SDLK_KP_PERIOD, SDLK_KP_DIVIDE};
    // Virtual-key codes of letters are the capitals, while SDL names its letter keys by the small
    // ones, hence the shift from 'A' to SDLK_a.
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return SDLK_a + static_cast<SDL_Keycode>(virtualKey - 'A');
    if (virtualKey >= '0' && virtualKey <= '9')
        return SDLK_0 + static_cast<SDL_Keycode>(virtualKey - '0');
    // 0x70 to 0x7B are F1 to F12, which SDL numbers in a row as well: 0x74 is 4 past the first and
    // gives F5.
    if (virtualKey >= 0x70 && virtualKey <= 0x7B)
        return SDLK_F1 + static_cast<SDL_Keycode>(virtualKey - 0x70);
    // The keypad digits 1 to 9 run in a row in SDL, but its keypad 0 comes after the 9, so 0x60 is
    // left to the candidates.
    if (virtualKey >= 0x61 && virtualKey <= 0x69)
        return SDLK_KP_1 + static_cast<SDL_Keycode>(virtualKey - 0x61);
    // The remaining keys are found by running the translator's own mapping backwards, so an
    // injected key comes back from HandleEvent as the code it was injected with. The first
    // candidate that matches wins.
    for (SDL_Keycode key : candidates) {
        if (InputTranslator::VirtualKey(key) == virtualKey)
            return key;
    }
    return SDLK_UNKNOWN;
}

// The SDL event of an injected key or text; false for pointer input and keys the
// display has no key for.
bool MakeSdlKeyEvent(const DesktopInput &input, uint32_t windowId, SDL_Event &event)
{
    event = {};
    using Kind = DesktopInput::Kind;
    switch (input.kind) {
    case Kind::KeyDown:
    case Kind::KeyUp: {
        const SDL_Keycode key = SdlKey(input.key);
        if (key == SDLK_UNKNOWN)
            return false;
        const bool down = input.kind == Kind::KeyDown;
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.windowID = windowId;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = input.repeat ? 1 : 0;
        event.key.keysym.sym = key;
        return true;
    }
    case Kind::Text: {
        const std::string utf8 = platform::text::ToUtf8(input.text);
        // SDL's text event holds a fixed array that includes the terminating zero. Text that does
        // not fit is refused as a whole rather than cut, which could split a UTF-8 sequence.
        if (utf8.empty() || utf8.size() >= sizeof event.text.text)
            return false;
        event.type = SDL_TEXTINPUT;
        event.text.windowID = windowId;
        std::memcpy(event.text.text, utf8.c_str(), utf8.size() + 1);
        return true;
    }
    default:
        return false;
    }
}

// The SDL event of pointer input pushed to a window that is not on the desktop.
bool MakeSdlMouseEvent(const DesktopInput &input, uint32_t windowId, SDL_Event &event)
{
    event = {};
    using Kind = DesktopInput::Kind;
    switch (input.kind) {
    case Kind::MouseDown:
    case Kind::MouseUp:
    case Kind::RightDown:
    case Kind::RightUp: {
        const bool down = input.kind == Kind::MouseDown || input.kind == Kind::RightDown;
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.windowID = windowId;
        event.button.button = (input.kind == Kind::MouseDown || input.kind == Kind::MouseUp) ? SDL_BUTTON_LEFT
                                                                                              : SDL_BUTTON_RIGHT;
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        // SDL keeps the click count in 8 bits; without the clamp a count of 256 would wrap to 0.
        event.button.clicks = Uint8(std::clamp(input.clicks, 1, 255));
        event.button.x = input.x;
        event.button.y = input.y;
        return true;
    }
    case Kind::MouseMove:
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = windowId;
        event.motion.state = SDL_BUTTON_LMASK;
        event.motion.x = input.x;
        event.motion.y = input.y;
        return true;
    case Kind::Wheel:
        event.type = SDL_MOUSEWHEEL;
        event.wheel.windowID = windowId;
        event.wheel.y = input.wheel;
        return true;
    // Keys and text are passed on from here, so InjectInput can use this one function for each
    // kind of input.
    default:
        return MakeSdlKeyEvent(input, windowId, event);
    }
}

// Decides the way input takes in Inject: pointer kinds go straight to the desktop's thread, the
// others through SDL's event queue.
bool IsPointer(DesktopInput::Kind kind)
{
    using Kind = DesktopInput::Kind;
    return kind == Kind::MouseDown || kind == Kind::MouseUp || kind == Kind::MouseMove || kind == Kind::RightDown ||
           kind == Kind::RightUp || kind == Kind::Wheel;
}

// The window an event belongs to, or 0 for event types not listed here. SDL does not give out 0 as
// a window's id, so HandleEvent can take it as "not the desktop's".
uint32_t EventWindowId(const SDL_Event &event)
{
    switch (event.type) {
    case SDL_WINDOWEVENT: return event.window.windowID;
    case SDL_MOUSEMOTION: return event.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return event.button.windowID;
    case SDL_MOUSEWHEEL: return event.wheel.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP: return event.key.windowID;
    case SDL_TEXTINPUT: return event.text.windowID;
    default: return 0;
    }
}

InputTranslator &KeyTranslator()
{
    static InputTranslator translator; // the desktop's thread only
    return translator;
}

// Keys go to the active window when it lies on the desktop, else to the newest
// desktop window that is shown.
HWND KeyTarget()
{
    WindowTable &table = WindowTable::Instance();
    WindowTable::Window record;
    const HWND active = Foreground::Active();
    if (active && table.Get(active, record) && record.onDesktop)
        return active;
    HWND newest = nullptr;
    // The search does not stop at the first match: the last one in the table's order is kept, so
    // "newest" rests on TopLevelWindows listing older windows first.
    for (const HWND window : table.TopLevelWindows()) {
        if (table.Get(window, record) && record.onDesktop && record.visible)
            newest = window;
    }
    return newest;
}

} // namespace

Desktop::Desktop() : m_pointer(std::make_unique<PointerDecoder>()) {}

// Defined here, where PointerDecoder is a complete type, as destroying the unique_ptr to it
// requires.
Desktop::~Desktop() = default;

Desktop &Desktop::Instance()
{
    static Desktop *desktop = new Desktop; // lives as long as SDL's video
    return *desktop;
}

bool Desktop::Exists() const
{
    std::lock_guard lock(m_mutex);
    return m_sdlWindow != nullptr;
}

unsigned long Desktop::NativeWindow() const
{
    std::lock_guard lock(m_mutex);
    return m_nativeWindow;
}

unsigned long Desktop::InputWindow() const
{
    std::lock_guard lock(m_mutex);
    return m_inputWindow;
}

bool Desktop::Create(const std::u16string &title, bool shown)
{
    {
        // A second call makes no second window. It succeeds on the video queue's thread and
        // returns false on another one, even though the desktop exists.
        std::lock_guard lock(m_mutex);
        if (m_sdlWindow) {
            auto queue = SdlVideo::Instance().VideoQueue();
            return queue && queue->IsCurrentThread();
        }
    }
    SdlVideo::NativeWindow native;
    if (!SdlVideo::Instance().CreateWindow(title.empty() ? u"Trelin" : title, SDL_WINDOWPOS_UNDEFINED,
                                           SDL_WINDOWPOS_UNDEFINED, kDesktopWidth, kDesktopHeight, native, shown))
        return false;
    const unsigned long input = SdlVideo::Instance().CreateInputWindow(native.x11Window, kDesktopWidth, kDesktopHeight);
    if (!input) {
        // Without its input window the desktop would get no pointer input, so the half-made
        // desktop is taken down before its handle is stored in any member.
        SdlVideo::Instance().DestroyWindow(native.sdlWindow);
        return false;
    }
    {
        // The four handles are stored under one lock, so another thread does not see the window
        // without its ids.
        std::lock_guard lock(m_mutex);
        m_sdlWindow = native.sdlWindow;
        m_sdlWindowId = native.sdlWindowId;
        m_nativeWindow = native.x11Window;
        m_inputWindow = input;
    }
    // m_mapped says that showing the window has been asked for, m_shown that it is in sight. They
    // part in Show, which sets the first alone; the second follows with SDL's shown or exposed
    // event.
    m_shown = shown;
    m_mapped = shown;
    // Called with the lock released and the handles in place, so the hook can use methods such as
    // NativeWindow that take the lock.
    if (CreatedHook hook = g_createdHook.load())
        hook();
    return true;
}

void Desktop::Show()
{
    void *window;
    {
        // The lock covers just the copy of the pointer; it is released before SDL is called and
        // before the methods below take it again.
        std::lock_guard lock(m_mutex);
        window = m_sdlWindow;
    }
    if (!window || m_mapped)
        return;
    // Nothing when it is shown already. Painted once it is in sight (the events of
    // its mapping and exposure): what is painted before that never reaches the screen.
    // Until then the server shows the strips, as a background in place before the map.
    auto *display = static_cast<Display *>(SdlVideo::Instance().NativeDisplay());
    const unsigned long native = NativeWindow();
    const bool background = !m_shown && display && native && KeepBandsAsBackground(display, native);
    SdlLibrary::Get().ShowWindow(static_cast<SDL_Window *>(window));
    m_mapped = true;
    // The background was needed for the mapping alone. Left in place, the server would fill later
    // exposures with these strips, which may be out of date by then.
    if (background)
        XSetWindowBackgroundPixmap(display, native, None);
}

void Desktop::Raise()
{
    // Show does nothing when the window is already mapped, so this costs little for a desktop in
    // sight.
    Show();
    void *window;
    {
        std::lock_guard lock(m_mutex);
        window = m_sdlWindow;
    }
    if (window)
        SdlLibrary::Get().RaiseWindow(static_cast<SDL_Window *>(window));
}

void Desktop::HideWhenEmpty()
{
    void *window;
    {
        std::lock_guard lock(m_mutex);
        window = m_sdlWindow;
    }
    // A single window left on the desktop keeps it mapped; so does a desktop that was not mapped
    // to begin with.
    if (!window || !m_mapped || !WindowTable::Instance().DesktopWindows().empty())
        return;
    SdlLibrary::Get().HideWindow(static_cast<SDL_Window *>(window));
    m_mapped = false;
}

void Desktop::RegionsChanged()
{
    // The paint for the mapping still to be put, of the same bands, holds.
    if (m_composed) {
        // Invalidate would throw away the picture composed for the mapping and have it painted
        // again. That is spared when the bands are unchanged in number, order and extent; a
        // changed band must be composed anew, since just the bands of that time were cleared.
        const std::vector<SDL_Rect> bands = UncoveredBands();
        const auto same = [](const SDL_Rect &a, const SDL_Rect &b) {
            return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
        };
        if (std::equal(bands.begin(), bands.end(), m_composedBands.begin(), m_composedBands.end(), same))
            return;
    }
    Invalidate();
}

bool Desktop::KeepBandsAsBackground(void *displayPointer, unsigned long native)
{
    // Puts the composed bands into a pixmap and makes that the window's background, so the X
    // server can show them by itself at the mapping. False means that no background was set, and
    // Show then has none to remove.
    auto *display = static_cast<Display *>(displayPointer);
    XWindowAttributes attributes;
    // The pixels are 8-bit red, green and blue: only a visual of exactly that takes them.
    if (!XGetWindowAttributes(display, native, &attributes) || attributes.depth != 24 || !attributes.visual ||
        attributes.visual->red_mask != 0xFF0000 || attributes.visual->green_mask != 0xFF00 ||
        attributes.visual->blue_mask != 0xFF)
        return false;
    if (!Compose())
        return false;
    // Set before the pixmap is tried: even if that fails, the picture is complete and the next
    // Paint can use it without composing again.
    m_composed = true;
    const Pixmap pixmap = XCreatePixmap(display, native, kDesktopWidth, kDesktopHeight, 24);
    GC gc = XCreateGC(display, pixmap, 0, nullptr);
    bool put = false;
    {
        std::lock_guard lock(m_mutex);
        // The image only wraps m_pixels without copying them, with 32 bits a pixel and rows of
        // kDesktopWidth * 4 bytes. The lock is held until the image is gone, so Compose cannot
        // swap the picture away while Xlib reads it.
        XImage *image =
            XCreateImage(display, attributes.visual, 24, ZPixmap, 0, reinterpret_cast<char *>(m_pixels.get()),
                         kDesktopWidth, kDesktopHeight, 32, kDesktopWidth * 4);
        if (image) {
            for (const SDL_Rect &band : UncoveredBands())
                XPutImage(display, pixmap, gc, image, 0, band.y, 0, band.y, unsigned(band.w), unsigned(band.h));
            image->data = nullptr; // ours, not Xlib's
            XDestroyImage(image);
            put = true;
        }
    }
    XFreeGC(display, gc);
    if (put)
        XSetWindowBackgroundPixmap(display, native, pixmap);
    // The window holds on to it as long as it is its background.
    XFreePixmap(display, pixmap);
    return put;
}

void Desktop::SetCreatedHook(CreatedHook hook) { g_createdHook.store(hook); }

int Desktop::AddInputFilter(InputFilter filter)
{
    std::lock_guard lock(m_mutex);
    // Filters and painters draw their ids from the same counter, so an id names one entry across
    // both lists.
    const int id = m_nextId++;
    m_filters.emplace_back(id, std::move(filter));
    return id;
}

void Desktop::RemoveInputFilter(int id)
{
    std::lock_guard lock(m_mutex);
    // An id that is not in the list removes nothing. Route works on a copy of the list, so a call
    // already under way may still reach a filter removed here.
    std::erase_if(m_filters, [id](const auto &entry) { return entry.first == id; });
}

int Desktop::AddPainter(Painter painter)
{
    int id;
    {
        std::lock_guard lock(m_mutex);
        id = m_nextId++;
        m_painters.emplace_back(id, std::move(painter));
    }
    // Called after the lock's scope has ended, because Invalidate takes the same mutex again
    // through Exists and Paint.
    Invalidate();
    return id;
}

void Desktop::RemovePainter(int id)
{
    {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_painters, [id](const auto &entry) { return entry.first == id; });
    }
    Invalidate();
}

void Desktop::Invalidate()
{
    // Both flags fall before anything else, even when there is no window yet: neither the surface
    // nor a picture waiting for the mapping may be reused after a change.
    m_fresh = false;
    m_composed = false;
    auto queue = SdlVideo::Instance().VideoQueue();
    if (!queue || !Exists())
        return;
    // On the desktop's own thread the paint is done before this returns; from another thread it is
    // queued and comes later.
    if (queue->IsCurrentThread()) {
        Paint();
        return;
    }
    // Several calls before the task runs share one repaint: the first finds the flag false and
    // posts, the others find it true and leave.
    if (!m_repaintQueued.exchange(true)) {
        queue->PostTask([this]() -> LRESULT {
            // Cleared before painting, so a change that arrives from another thread during the
            // paint queues a new one instead of being lost.
            m_repaintQueued = false;
            Paint();
            return 0;
        });
    }
}

void Desktop::Paint()
{
    SDL_Window *window;
    {
        std::lock_guard lock(m_mutex);
        window = static_cast<SDL_Window *>(m_sdlWindow);
    }
    // A hidden desktop is painted when it is shown (the window's exposure). What was
    // painted for its mapping (KeepBandsAsBackground), with no change since, is put
    // as it is.
    if (!window || !m_shown)
        return;
    // The exchange uses a waiting picture up: it is put once, and the paint after that composes
    // again. Compose runs only when no picture was waiting.
    if (!m_composed.exchange(false) && !Compose())
        return;
    const std::vector<SDL_Rect> bands = UncoveredBands();
    bool put = false;
    const SdlLibrary &sdl = SdlLibrary::Get();
    if (SDL_Surface *surface = sdl.GetWindowSurface(window)) {
        // Held over the whole copy, since Compose swaps m_pixels under the same lock.
        std::lock_guard lock(m_mutex);
        const std::vector<SDL_Rect> rects = SurfaceBands(bands, surface);
        // SDL's RGB888 is 32 bits a pixel with the top byte unused, the layout of the composed
        // picture. Source and target rows differ in length, so the source advances by
        // kDesktopWidth pixels and the target by the surface's pitch; both start at the band's own
        // row.
        for (const SDL_Rect &rect : rects)
            sdl.ConvertPixels(rect.w, rect.h, SDL_PIXELFORMAT_RGB888, m_pixels.get() + size_t(rect.y) * kDesktopWidth,
                              kDesktopWidth * 4, surface->format->format,
                              static_cast<uint8_t *>(surface->pixels) + size_t(rect.y) * surface->pitch,
                              surface->pitch);
        // With no band on the surface there is nothing to update, and that counts as put. When the
        // update fails, m_fresh stays false, so the next exposure paints in full rather than
        // calling PutBands.
        put = rects.empty() || sdl.UpdateWindowSurfaceRects(window, rects.data(), static_cast<int>(rects.size())) == 0;
    }
    m_fresh = put;
}

bool Desktop::Compose()
{
    std::vector<std::pair<int, Painter>> painters;
    {
        std::lock_guard lock(m_mutex);
        // The painters run from a copy, without the lock, so a slow one does not hold up threads
        // that ask for a handle or a pixel.
        painters = m_painters;
    }
    const std::vector<SDL_Rect> bands = UncoveredBands();

    // Painted into a buffer kept from the last time, cleared only where it shows:
    // memory is slow to touch the first time, and the rest of the desktop is never
    // seen (a new buffer reads as zeros without being touched).
    Pixels pixels = std::move(m_canvas);
    if (!pixels) {
        void *mapped = mmap(nullptr, kPixelBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            return false;
        pixels.reset(static_cast<uint32_t *>(mapped));
    }
    for (const SDL_Rect &band : bands)
        std::memset(pixels.get() + size_t(band.y) * kDesktopWidth, 0, size_t(band.h) * kDesktopWidth * sizeof(uint32_t));
    // They run in the order they were added, each over what the earlier ones drew. Rows under a
    // region are not cleared first and may still hold an older picture.
    for (auto &[id, painter] : painters)
        painter(pixels.get(), kDesktopWidth, kDesktopWidth, kDesktopHeight);
    m_composedBands = bands;
    {
        std::lock_guard lock(m_mutex);
        // Readers see a picture only once it is finished. The first call maps A and shows it; the
        // second maps B, shows it and keeps A as the canvas; the third paints into A again, so no
        // third buffer is mapped.
        m_pixels.swap(pixels);
        m_canvas = std::move(pixels);
    }
    return true;
}

void Desktop::FreePixels::operator()(uint32_t *pixels) const
{
    // The memory comes from mmap in Compose, so it must go back through munmap with the same
    // length, not through delete or free.
    munmap(pixels, kPixelBytes);
}

void Desktop::PutBands()
{
    SDL_Window *window;
    {
        std::lock_guard lock(m_mutex);
        window = static_cast<SDL_Window *>(m_sdlWindow);
    }
    // The surface still holds the pixels of the last Paint, so they are sent to the window again
    // without composing or converting. If there is no surface, or the update fails, a full Paint
    // takes over.
    SDL_Surface *surface = window ? SdlLibrary::Get().GetWindowSurface(window) : nullptr;
    if (!surface) {
        Paint();
        return;
    }
    const std::vector<SDL_Rect> rects = SurfaceBands(UncoveredBands(), surface);
    if (!rects.empty() &&
        SdlLibrary::Get().UpdateWindowSurfaceRects(window, rects.data(), static_cast<int>(rects.size())) != 0)
        Paint();
}

bool Desktop::ReadPixel(int x, int y, uint32_t &xrgb) const
{
    std::lock_guard lock(m_mutex);
    // False outside the desktop and until a first picture has been composed. The answer comes from
    // that picture, not from the screen, so what a region draws for itself is not seen here.
    if (x < 0 || y < 0 || x >= kDesktopWidth || y >= kDesktopHeight || !m_pixels)
        return false;
    xrgb = m_pixels.get()[size_t(y) * kDesktopWidth + size_t(x)];
    return true;
}

bool Desktop::Inject(const DesktopInput &input)
{
    uint32_t id;
    {
        std::lock_guard lock(m_mutex);
        id = m_sdlWindowId;
    }
    if (id == 0)
        return false;
    if (IsPointer(input.kind)) {
        // Taken where the input window's events are read, on the desktop's thread.
        auto queue = SdlVideo::Instance().VideoQueue();
        // The input is captured by value, because the task may run after the caller's object is
        // gone. A true result means that the task was queued, not that a window took the input.
        return queue && queue->PostTask([this, input]() -> LRESULT {
            if (!Route(input))
                DeliverPointer(input);
            return 0;
        });
    }
    SDL_Event event;
    if (!MakeSdlKeyEvent(input, id, event))
        return false;
    // Keys and text go through SDL's queue and so return through HandleEvent, filters included,
    // just as typed ones do.
    return SdlVideo::Instance().Push(event);
}

bool Desktop::HandleNativeEvent(const XEvent &event)
{
    {
        std::lock_guard lock(m_mutex);
        // False leaves the event to other handlers. Once it is known to belong to the input window
        // the answer is true, even if it decodes to nothing or a filter took it.
        if (m_inputWindow == 0 || event.xany.window != m_inputWindow)
            return false;
    }
    DesktopInput input;
    if (m_pointer->Decode(event, input) && !Route(input))
        DeliverPointer(input);
    return true;
}

bool Desktop::HandleEvent(const SDL_Event &event)
{
    const uint32_t id = EventWindowId(event);
    {
        std::lock_guard lock(m_mutex);
        // Events of other windows are left alone; each event that carries the desktop's id is
        // reported as handled, even when nothing is done with it.
        if (id == 0 || id != m_sdlWindowId)
            return false;
    }
    DesktopInput input;
    using Kind = DesktopInput::Kind;
    switch (event.type) {
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SHOWN) {
            m_shown = true;
            // An exposure right after a paint (the one of its mapping) puts the same
            // pixels in again rather than painting them again.
            if (m_fresh)
                PutBands();
            else
                Paint();
        } else if (event.window.event == SDL_WINDOWEVENT_HIDDEN) {
            // A hidden window forgets both shortcuts, so its next exposure is painted in full
            // unless Show has composed a new picture by then.
            m_shown = false;
            m_mapped = false;
            m_fresh = false;
            m_composed = false;
        } else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            // SDL's window surface is no longer valid after a change of size, so the pixels put
            // before cannot be reused.
            m_fresh = false;
            m_composed = false;
        } else if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
            // Closing the desktop asks each top-level window on it to close by a posted WM_CLOSE;
            // the desktop window itself is not destroyed here.
            for (const HWND window : WindowTable::Instance().TopLevelWindows()) {
                WindowTable::Window record;
                if (WindowTable::Instance().Get(window, record) && record.onDesktop)
                    PostMessage(window, WM_CLOSE, 0, 0);
            }
        }
        return true;
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
        // The pointer is read off the input window (HandleNativeEvent); what SDL makes
        // of the crossings of the desktop window's edge carries nothing more.
        return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        input.kind = event.type == SDL_KEYDOWN ? Kind::KeyDown : Kind::KeyUp;
        // The decoded form is for the filters. If none takes it, DeliverKeys translates the SDL
        // event itself into window messages.
        input.key = InputTranslator::VirtualKey(event.key.keysym.sym);
        input.repeat = event.key.repeat != 0;
        break;
    case SDL_TEXTINPUT:
        input.kind = Kind::Text;
        input.text = platform::text::FromUtf8(event.text.text);
        break;
    default:
        return true;
    }
    if (!Route(input))
        DeliverKeys(event);
    return true;
}

bool Desktop::Route(const DesktopInput &input)
{
    std::vector<std::pair<int, InputFilter>> filters;
    {
        std::lock_guard lock(m_mutex);
        filters = m_filters;
    }
    // Filters are asked in the order they were added, and the first that returns true keeps the
    // input from the later ones and from the windows. They run without the lock, so a filter may
    // add or remove filters itself.
    for (auto &[id, filter] : filters) {
        if (filter(input))
            return true;
    }
    return false;
}

void Desktop::DeliverPointer(const DesktopInput &input)
{
    WindowTable &table = WindowTable::Instance();
    using Kind = DesktopInput::Kind;
    // Right buttons and the wheel can be taken by filters alone; no window message is made for
    // them.
    if (input.kind != Kind::MouseDown && input.kind != Kind::MouseUp && input.kind != Kind::MouseMove)
        return;
    // A press captures its window until the release: when the pointer is dragged off it, the moves
    // and the release still go there, not to the window underneath. If the captured window is
    // gone, the one under the pointer is looked up instead.
    HWND target = m_captured;
    if (!target || !table.Exists(target))
        target = table.FindOnDesktopAt(input.x, input.y);
    if (input.kind == Kind::MouseDown)
        m_captured = target;
    else if (input.kind == Kind::MouseUp)
        m_captured = nullptr;
    WindowTable::Window record;
    if (!target || !table.Get(target, record))
        return;
    // Windows get the point relative to their own corner: x 300 on the desktop is 180 in a window
    // placed at 120. During a captured drag it can be negative.
    const LPARAM point = MakePointParam(input.x - record.x, input.y - record.y);
    // A window of this process gets the input stamped with when it was made; one of
    // another process, with when it was passed on.
    const auto post = [&](UINT message, WPARAM wParam) {
        const auto queue = input.made ? table.QueueOf(target) : nullptr;
        if (queue)
            queue->PostMade(Message{target, message, wParam, point, input.made});
        else
            PostMessage(target, message, wParam, point);
    };
    if (input.kind == Kind::MouseDown) {
        // Every second press of a quick series is the double click: counts 1, 2, 3, 4 give down,
        // double, down, double.
        const bool second = input.clicks >= 2 && input.clicks % 2 == 0;
        post(table.PressMessage(target, second ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN), MK_LBUTTON);
    } else if (input.kind == Kind::MouseUp) {
        post(WM_LBUTTONUP, 0);
    } else {
        post(WM_MOUSEMOVE, input.leftHeld ? MK_LBUTTON : 0);
    }
}

void Desktop::DeliverKeys(const SDL_Event &event)
{
    std::vector<InputMessage> messages;
    // Translated before the target is looked up, so the translator also sees keys that come while
    // no window can take them.
    KeyTranslator().Translate(event, messages);
    // Looked up once for each event, so the messages made from one key press go to the same
    // window.
    const HWND target = KeyTarget();
    if (!target)
        return;
    for (const InputMessage &message : messages)
        PostMessage(target, message.message, message.wParam, message.lParam);
}

bool InjectInput(HWND window, const DesktopInput &input)
{
    WindowTable::Window record;
    if (!WindowTable::Instance().Get(window, record))
        return false;
    if (record.onDesktop) {
        // The caller's point is relative to the window, while Inject expects desktop coordinates:
        // 10, 20 in a window at 100, 50 becomes 110, 70. DeliverPointer subtracts the position
        // again on the way to the window.
        DesktopInput moved = input;
        moved.x += record.x;
        moved.y += record.y;
        return Desktop::Instance().Inject(moved);
    }
    SDL_Event event;
    // A window off the desktop needs an SDL window of its own to receive the event; the point
    // stays relative to that window. False also when SDL has no event for the input, such as an
    // unknown key.
    if (!record.sdlWindow || !MakeSdlMouseEvent(input, record.sdlWindowId, event))
        return false;
    return SdlVideo::Instance().Push(event);
}

} // namespace platform::window
