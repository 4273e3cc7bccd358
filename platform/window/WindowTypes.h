#pragma once
// The window handle, message record and message numbers of the platform. The
// numbers cross process and script boundaries, so they keep the platform's values.
#include <cstdint>

namespace platform::window {

// Opaque: the value names a window in the process's window table and is never
// reused, so a stale handle finds nothing instead of another window.
struct WindowHandle;
using HWND = WindowHandle *;

using UINT = uint32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

using WNDPROC = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
using TIMERPROC = void (*)(HWND window, UINT message, uintptr_t timerId, uint32_t time);

struct Message {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    uint32_t time = 0; // tick count when the message was posted or made
};

inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_ERASEBKGND = 0x0014;
inline constexpr UINT WM_SETTINGCHANGE = 0x001A;
inline constexpr UINT WM_COPYDATA = 0x004A;
inline constexpr UINT WM_HELP = 0x0053;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_HOTKEY = 0x0312;
// Class style: the second press of a double click arrives as WM_LBUTTONDBLCLK.
inline constexpr UINT CS_DBLCLKS = 0x0008;
inline constexpr UINT WM_USER = 0x0400;

// WM_ACTIVATE wParam (low word).
inline constexpr WPARAM WA_INACTIVE = 0;
inline constexpr WPARAM WA_ACTIVE = 1;

// ShowWindow commands.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;

// WM_COPYDATA's lParam points at one of these. The data is copied to the receiving
// process, so the pointer is valid only while the receiver handles the message.
struct COPYDATASTRUCT {
    uintptr_t dwData = 0;
    uint32_t cbData = 0;
    const void *lpData = nullptr;
};

// RegisterWindowMessage hands out numbers from here to 0xFFFF.
inline constexpr UINT kFirstRegisteredMessage = 0xC000;
inline constexpr UINT kLastRegisteredMessage = 0xFFFF;

// Mouse message wParam: the left button is down.
inline constexpr WPARAM MK_LBUTTON = 0x0001;

// PeekMessage: leave the message in the queue, or take it.
inline constexpr UINT PM_NOREMOVE = 0;
inline constexpr UINT PM_REMOVE = 1;

// Coordinates travel in lParam as the platform packs them: x in the low 16 bits,
// y in the high 16 bits, each read back signed.
constexpr LPARAM MakePointParam(int x, int y)
{
    return static_cast<LPARAM>((static_cast<uint32_t>(x) & 0xFFFFu) | ((static_cast<uint32_t>(y) & 0xFFFFu) << 16));
}
constexpr int PointParamX(LPARAM lParam) { return static_cast<int16_t>(static_cast<uint32_t>(lParam) & 0xFFFFu); }
constexpr int PointParamY(LPARAM lParam) { return static_cast<int16_t>((static_cast<uint32_t>(lParam) >> 16) & 0xFFFFu); }

} // namespace platform::window
