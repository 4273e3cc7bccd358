#pragma once
// Painting the windows of home-screen items. Each item window paints into a surface of
// its own size, a 16-bit bitmap kept here, which the home screen shows:
// InvalidateRect marks the window (from any thread, without waiting for the window's
// thread) and posts it one WM_PAINT; UpdateWindow paints an invalid window at once on
// its own thread; the window's procedure paints between BeginPaint and EndPaint, and
// EndPaint tells the listener (the home screen) that the surface changed.
#include "platform/gdi/Dib.h"
#include "platform/gdi/Gdi.h"
#include "platform/today/DeviceContext.h"
#include "platform/window/WindowTypes.h"

#include <functional>
#include <memory>

namespace platform::today {

using platform::window::HWND;

struct PaintInfo {
    platform::gdi::Rect rect;
    bool erased = false; // the background was erased (WM_ERASEBKGND answered non-zero)
};

class ItemPainting {
public:
    // The window's context on its surface, valid until EndPaint; null for a window
    // that does not exist or has no size. Sends WM_ERASEBKGND (wParam the context)
    // first when the window was invalidated with erasing.
    static DeviceContext *BeginPaint(HWND window, PaintInfo *info);
    static void EndPaint(HWND window);

    // Any thread. False for a window that does not exist.
    static bool InvalidateRect(HWND window, bool erase);
    // The window's thread: an invalid window gets WM_PAINT now.
    static bool UpdateWindow(HWND window);
    static bool IsInvalid(HWND window);

    // The client rectangle: (0, 0) to the window's size.
    static bool GetClientRect(HWND window, platform::gdi::Rect &rect);

    // Called on the painting thread after each EndPaint.
    using Listener = std::function<void(HWND window)>;
    static void SetListener(Listener listener);

    // A copy of the surface as last painted; null when the window never painted.
    static std::unique_ptr<platform::gdi::Dib> Snapshot(HWND window);
    // Drops the window's surface (the window is gone).
    static void Forget(HWND window);
};

} // namespace platform::today
