#pragma once
// What a GL stage hands to EGL for a window: the native display and the native
// window, and the window's client size; the display's orientation and the display
// driver's escapes.
#include "platform/window/WindowTypes.h"

#include <cstdint>

namespace platform::display {

// The X11 Display* of the display's video (as EGLNativeDisplayType); null until
// an on-screen window exists. Sets the rasteriser up first (ConfigureRasteriser).
void *NativeDisplay();

// Puts the GL rasteriser's settings into the environment, where the driver reads
// them when it loads; a value the user set is kept. Once per process; call it
// before threads that read the environment start (the video's start ahead).
void ConfigureRasteriser();

// The rasteriser's threads ConfigureRasteriser chooses: one a core, up to this many.
constexpr unsigned kMostRasteriserThreads = 4;

// The X11 window id of an on-screen window (as EGLNativeWindowType); 0 for a
// hidden window or a handle that names no window. For a window on the desktop it is
// the window's own region, so EGL draws into exactly that part of the desktop.
unsigned long NativeWindow(platform::window::HWND window);

// The client area in pixels; false for a handle that names no window.
bool ClientSize(platform::window::HWND window, int &width, int &height);

// Orientation of the display in degrees: 0, 90, 180 or 270 (process-wide; 0 at start).
int GetOrientation();

// Display settings changes, as the system asks for them.
inline constexpr uint32_t CDS_TEST = 0x00000002;
inline constexpr uint32_t CDS_RESET = 0x40000000;
inline constexpr int DISP_CHANGE_SUCCESSFUL = 0;
inline constexpr int DISP_CHANGE_BADMODE = -2;
// wParam of the setting-change notice that follows an orientation change.
inline constexpr uintptr_t SETTINGCHANGE_RESET = 0x3002;

// Sets the orientation (0, 90, 180 or 270; anything else is DISP_CHANGE_BADMODE).
// With CDS_TEST nothing changes (the call only checks the value). A real change, or
// any call with CDS_RESET, posts WM_SETTINGCHANGE (wParam SETTINGCHANGE_RESET) to
// every window of this process that has no owner.
int SetOrientation(int degrees, uint32_t flags = 0);

// Display driver escapes (the shell's 3D notice, 100025 entering and 100026 leaving):
// recorded and answered with success (a positive value); 0 for code 0.
int DriverEscape(uint32_t code);
// The last escape code received, 0 when none.
uint32_t LastDriverEscape();

} // namespace platform::display
