#pragma once
// Windows and message queues as the system's code uses them: a window has a class
// (a name and a procedure) and belongs to the thread that made it; every thread
// has its own message queue.
#include "platform/window/WindowTypes.h"

#include <string_view>

namespace platform::window {

struct WindowOptions {
    const char16_t *title = u"";
    int x = 0;
    int y = 0;
    int width = 480;
    int height = 640;
    // An on-screen window is a real window on the display (SDL on X11) whose input
    // arrives as messages; a hidden one needs no display.
    bool onScreen = false;
};

// False when the name is empty, the procedure null or the class already exists.
bool RegisterClass(std::u16string_view className, WNDPROC proc);
// False while windows of the class exist.
bool UnregisterClass(std::u16string_view className);

// Owned by the calling thread. The procedure gets WM_CREATE before this returns;
// answering -1 to it refuses the window. Null when the class is unknown, the
// procedure refused, or an on-screen window cannot be made (no display, or the
// display belongs to another thread).
HWND CreateWindow(std::u16string_view className, const WindowOptions &options = {});
// Owning thread only: WM_DESTROY to the procedure, then the window and its timers go.
bool DestroyWindow(HWND window);
bool IsWindow(HWND window);
// WM_CLOSE destroys the window; everything else answers 0.
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// A value of the caller's that the window carries (null handle: false).
bool SetWindowUserData(HWND window, intptr_t value);
intptr_t GetWindowUserData(HWND window);

// Any thread. A null window posts to the calling thread's queue. Messages are
// kept in posting order per posting thread and never merged or dropped.
bool PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
bool PostThreadMessage(uint32_t threadId, UINT message, WPARAM wParam, LPARAM lParam);
uint32_t GetCurrentThreadId();
// Runs the window's procedure on its thread and returns its result; from another
// thread the caller waits. 0 for a window that does not exist.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The calling thread's next message for the window (null: any), with its number
// in first..last (0, 0: any). Waits until there is one. 1 for a message, 0 for
// WM_QUIT (whose wParam is the exit code), -1 when the window filter is invalid.
int GetMessage(Message &out, HWND window = nullptr, UINT first = 0, UINT last = 0);
// Like GetMessage without waiting; PM_REMOVE takes the message, PM_NOREMOVE leaves it.
bool PeekMessage(Message &out, HWND window, UINT first, UINT last, UINT remove);
// Input characters arrive as their own messages already; kept for the loop's shape.
bool TranslateMessage(const Message &message);
// Calls the procedure of the message's window, or the timer procedure of a timer
// message whose timer still runs on this thread.
LRESULT DispatchMessage(const Message &message);
// The calling thread's next GetMessage, once nothing posted before is left, is WM_QUIT.
void PostQuitMessage(int exitCode);

// A repeating timer of the calling thread: WM_TIMER (wParam the id, lParam the
// procedure) when it is due. With no window the id is chosen and returned; with a
// window (owned by this thread) the id is the caller's and a timer of the same id
// is replaced. 0 on failure.
uintptr_t SetTimer(HWND window, uintptr_t id, uint32_t milliseconds, TIMERPROC proc);
bool KillTimer(HWND window, uintptr_t id);

// The same name gives the same number (0xC000 and up) for the life of the process;
// names compare without regard to case. 0 for an empty name or when numbers run out.
UINT RegisterWindowMessage(std::u16string_view name);

// A window of the class (without regard to case) and, when given, the title.
HWND FindWindow(std::u16string_view className, const char16_t *title = nullptr);

} // namespace platform::window
