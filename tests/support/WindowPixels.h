#pragma once
// A window's pixels as the X server holds them (0xRRGGBB), read on the caller's own
// connection as a screenshot is.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdint>

namespace testsupport {

// 0xFFFFFFFF when the server gives no image.
inline std::uint32_t WindowPixel(Display *display, unsigned long window, int x, int y)
{
    XImage *image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return 0xFFFFFFFF;
    const std::uint32_t pixel = std::uint32_t(XGetPixel(image, 0, 0)) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
}

// Until the server shows the colour there (another client's requests reach it in
// their own time), at most a few seconds.
inline bool WaitForWindowPixel(Display *display, unsigned long window, int x, int y, std::uint32_t colour)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline)
        if (WindowPixel(display, window, x, y) == colour)
            return true;
    return false;
}

} // namespace testsupport
