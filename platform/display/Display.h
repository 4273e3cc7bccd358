#pragma once
// What a GL stage hands to EGL for a window: the native display and the native
// window, and the window's client size.
#include "platform/window/WindowTypes.h"

namespace platform::display {

// The X11 Display* of the display's video (as EGLNativeDisplayType); null until
// an on-screen window exists.
void *NativeDisplay();

// The X11 window id of an on-screen window (as EGLNativeWindowType); 0 for a
// hidden window or a handle that names no window.
unsigned long NativeWindow(platform::window::HWND window);

// The client area in pixels; false for a handle that names no window.
bool ClientSize(platform::window::HWND window, int &width, int &height);

} // namespace platform::display
