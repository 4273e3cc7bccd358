/*
 * Keeps a bitmap for each item window in one process-wide map and runs the paint cycle on it.
 * InvalidateRect sets flags and posts WM_PAINT; BeginPaint clears the flags and makes a context
 * over the bitmap; EndPaint drops the context and calls the listener. One mutex guards the map and
 * the listener. It is released before a message goes out or the listener runs, since either may
 * come back into these methods.
 */
#include "platform/today/ItemPainting.h"

#include "platform/display/Display.h"
#include "platform/gdi/SystemColor.h"
#include "platform/today/Screen.h"
#include "platform/window/Window.h"

#include <cstring>
#include <map>
#include <mutex>

namespace platform::today {
namespace {

using platform::gdi::Dib;

constexpr uint32_t COLOR_WINDOW = 5;

struct Surface {
    std::unique_ptr<Dib> pixels;
    // Made over a plain pointer to pixels, so it is declared after them and destroyed first.
    std::unique_ptr<DeviceContext> context; // while painting
    bool invalid = false;
    bool erase = false;
    // A WM_PAINT is on its way, so further invalidations need not post another.
    bool paintPosted = false;
};

struct Surfaces {
    std::mutex mutex;
    std::map<HWND, Surface> byWindow;
    ItemPainting::Listener listener;
};

Surfaces &TheSurfaces()
{
    static Surfaces *surfaces = new Surfaces; // windows may go at exit
    return *surfaces;
}

// Copies all rows as one block, which relies on two bitmaps of equal size having equal strides.
// Null when the new bitmap cannot be made.
std::unique_ptr<Dib> Copy(const Dib &from)
{
    std::unique_ptr<Dib> copy = Dib::Create(from.Width(), from.Height());
    if (copy)
        std::memcpy(copy->Pixels(), from.Pixels(), size_t(from.Stride()) * size_t(from.Height()) * sizeof(uint16_t));
    return copy;
}

} // namespace

DeviceContext *ItemPainting::BeginPaint(HWND window, PaintInfo *info)
{
    int width = 0, height = 0;
    if (!platform::display::ClientSize(window, width, height) || width <= 0 || height <= 0)
        return nullptr;
    Surfaces &surfaces = TheSurfaces();
    DeviceContext *context = nullptr;
    bool erase = false;
    {
        std::lock_guard lock(surfaces.mutex);
        Surface &surface = surfaces.byWindow[window];
        // A window that changed its size gets a new bitmap, and its old picture is dropped.
        if (!surface.pixels || surface.pixels->Width() != width || surface.pixels->Height() != height) {
            surface.pixels = Dib::Create(width, height);
            if (!surface.pixels)
                return nullptr;
            erase = true; // a new surface has nothing on it
        }
        erase = erase || surface.erase;
        // The flags are cleared before the painting and not in EndPaint, so an invalidation that
        // comes in while the window paints is kept and posts a WM_PAINT of its own.
        surface.invalid = false;
        surface.erase = false;
        surface.paintPosted = false;
        surface.context = std::make_unique<DeviceContext>(surface.pixels.get(), Screen::SystemFont(),
                                                          Screen::Settings().verticalResolution);
        context = surface.context.get();
    }
    bool erased = false;
    if (erase) {
        // Sent without the lock, because the window's procedure may call InvalidateRect or
        // IsInvalid and the mutex cannot be taken twice by one thread. An answer of zero means the
        // background is still to be filled here.
        erased = platform::window::SendMessage(window, platform::window::WM_ERASEBKGND,
                                               reinterpret_cast<uintptr_t>(context), 0) != 0;
        if (!erased)
            context->FillRect({0, 0, width, height}, platform::gdi::GetSysColor(platform::gdi::SYS_COLOR_INDEX_FLAG | COLOR_WINDOW));
    }
    if (info) {
        info->rect = {0, 0, width, height};
        info->erased = erased;
    }
    return context;
}

void ItemPainting::EndPaint(HWND window)
{
    Surfaces &surfaces = TheSurfaces();
    Listener listener;
    {
        std::lock_guard lock(surfaces.mutex);
        auto found = surfaces.byWindow.find(window);
        // Without a context from BeginPaint there is nothing to end, and the listener is not
        // called.
        if (found == surfaces.byWindow.end() || !found->second.context)
            return;
        found->second.context.reset();
        // Copied under the lock, so SetListener can replace the listener while this copy runs.
        listener = surfaces.listener;
    }
    if (listener)
        listener(window);
}

bool ItemPainting::InvalidateRect(HWND window, bool erase)
{
    if (!platform::window::IsWindow(window))
        return false;
    Surfaces &surfaces = TheSurfaces();
    bool post = false;
    {
        std::lock_guard lock(surfaces.mutex);
        Surface &surface = surfaces.byWindow[window];
        surface.invalid = true;
        // A request to erase lasts until the next BeginPaint: a call with true followed by one
        // with false still erases.
        surface.erase = surface.erase || erase;
        post = !surface.paintPosted;
        surface.paintPosted = true;
    }
    if (post && !platform::window::PostMessage(window, platform::window::WM_PAINT, 0, 0)) {
        std::lock_guard lock(surfaces.mutex);
        // Nothing was posted, so the mark is taken back; left set, it would keep later
        // invalidations from posting.
        surfaces.byWindow[window].paintPosted = false;
        return false;
    }
    return true;
}

bool ItemPainting::IsInvalid(HWND window)
{
    Surfaces &surfaces = TheSurfaces();
    std::lock_guard lock(surfaces.mutex);
    auto found = surfaces.byWindow.find(window);
    return found != surfaces.byWindow.end() && found->second.invalid;
}

bool ItemPainting::UpdateWindow(HWND window)
{
    if (!platform::window::IsWindow(window))
        return false;
    // IsInvalid has released the mutex by the time WM_PAINT is sent, so BeginPaint can take it.
    if (IsInvalid(window))
        platform::window::SendMessage(window, platform::window::WM_PAINT, 0, 0);
    return true;
}

bool ItemPainting::GetClientRect(HWND window, platform::gdi::Rect &rect)
{
    int width = 0, height = 0;
    if (!platform::display::ClientSize(window, width, height))
        return false;
    rect = {0, 0, width, height};
    return true;
}

void ItemPainting::SetListener(Listener listener)
{
    Surfaces &surfaces = TheSurfaces();
    std::lock_guard lock(surfaces.mutex);
    surfaces.listener = std::move(listener);
}

std::unique_ptr<Dib> ItemPainting::Snapshot(HWND window)
{
    Surfaces &surfaces = TheSurfaces();
    std::lock_guard lock(surfaces.mutex);
    auto found = surfaces.byWindow.find(window);
    if (found == surfaces.byWindow.end() || !found->second.pixels)
        return nullptr;
    // The copy is made under the lock and belongs to the caller, who can read it while the window
    // paints again.
    return Copy(*found->second.pixels);
}

void ItemPainting::Forget(HWND window)
{
    Surfaces &surfaces = TheSurfaces();
    std::lock_guard lock(surfaces.mutex);
    surfaces.byWindow.erase(window);
}

} // namespace platform::today
