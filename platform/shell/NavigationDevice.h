#pragma once
// The maker's navigation hardware (a wheel and a slide strip with buttons), made from
// the desktop's mouse and keys, for the window that opened it:
// - the mouse wheel turns the wheel (in Wheel mode): each turn of it is a WM_NAV_WHEEL
//   and a WM_NAV_WHEEL_END, encoded by EncodeWheel* (away from the user is clockwise;
//   the speed and the total movement are the notches turned); in a vertical swipe
//   mode each notch slides the strip instead (away from the user is up);
// - a drag with the right button, or the keys Page Up / Page Down, slide (in a swipe
//   mode, in its directions only): WM_NAV_SLIDE with the direction in bits 8..15 of
//   wParam, then WM_NAV_SLIDE_END;
// - the keys F3 and F4 are the talk (114) and end (115) buttons: WM_NAV_BUTTON with
//   wParam 1 (press) or 2 (release) and lParam the key.
#include "platform/window/WindowTypes.h"

#include <cstdint>

namespace platform::shell {

inline constexpr platform::window::UINT WM_NAV_WHEEL = 1224;
inline constexpr platform::window::UINT WM_NAV_WHEEL_END = 1225;
inline constexpr platform::window::UINT WM_NAV_SLIDE = 1230;
inline constexpr platform::window::UINT WM_NAV_SLIDE_END = 1231;
inline constexpr platform::window::UINT WM_NAV_BUTTON = 1232;

// Hardware mode bits.
inline constexpr uint32_t NAV_MODE_BASE = 0x20;
inline constexpr uint32_t NAV_MODE_WHEEL = 0x04;
inline constexpr uint32_t NAV_MODE_VERTICAL_SWIPE = 0x40;
inline constexpr uint32_t NAV_MODE_HORIZONTAL_SWIPE = 0x80;

// Slide directions (bits 8..15 of WM_NAV_SLIDE's wParam).
inline constexpr int kSlideRight = 0;
inline constexpr int kSlideDown = 2;
inline constexpr int kSlideLeft = 4;
inline constexpr int kSlideUp = 6;

inline constexpr uint32_t kTalkKey = 114;
inline constexpr uint32_t kEndKey = 115;

// The hardware's messages go to the window from now on (the last opener wins).
bool QxvNavOpen(platform::window::HWND window, uint32_t flags);
uint32_t QxvNavGetMode(platform::window::HWND window);
// False when the window did not open the hardware.
bool QxvNavSetMode(platform::window::HWND window, uint32_t mode);
bool QxvNavClose(platform::window::HWND window);

// Wheel encoding. wParam: 0x800 turning clockwise (else 0x100), plus the speed (0..255).
// lParam: start position (bits 0..7), current position (8..15), total movement
// (signed, 16..31).
platform::window::WPARAM EncodeWheelWParam(bool clockwise, int speed);
platform::window::LPARAM EncodeWheelLParam(int start, int current, int total);

// Puts the hardware on the desktop (called when the desktop is made).
void AttachNavigationDevice();

} // namespace platform::shell
