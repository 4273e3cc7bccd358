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
    // A window on the desktop: the phone's 480 x 640 screen, one display window per
    // process made on first use (see Desktop.h). The window is the region at (x, y)
    // of that size, with its own native window for EGL; its mouse input arrives in
    // its own coordinates. Implies onScreen. The shell's page area is such a window
    // at (0, 52), 480 x 536, between the two 52-pixel strips.
    bool onDesktop = false;
    // Made without being shown: ShowWindow shows it (and the desktop, for the first
    // window shown on it), so nothing of it appears before its owner has drawn it.
    bool hidden = false;
    // The owner: an owned window goes to the foreground with its owner and is found
    // on its owner chain (GetParent). Must be a window of this process.
    HWND owner = nullptr;
};

// False when the name is empty, the procedure null or the class already exists.
// Windows of a class without CS_DBLCLKS get every press as WM_LBUTTONDOWN.
bool RegisterClass(std::u16string_view className, WNDPROC proc, UINT style = 0);
// False while windows of the class exist.
bool UnregisterClass(std::u16string_view className);

// Opens the display for the calling thread's on-screen windows on a thread of its
// own, while the caller goes on with its own start; the first on-screen window then
// finds it open. The display belongs to the calling thread from here on: other
// threads' on-screen windows are refused. Does nothing once the display is open.
// Makes the calling thread's message queue.
void StartDisplayAhead();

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
// kept in posting order per posting thread and never merged or dropped. A window of
// another process gets the post over its socket (the call returns once the other
// process has queued it); WM_COPYDATA cannot be posted.
bool PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
bool PostThreadMessage(uint32_t threadId, UINT message, WPARAM wParam, LPARAM lParam);
uint32_t GetCurrentThreadId();
// Runs the window's procedure on its thread and returns its result; from another
// thread the caller waits. 0 for a window that does not exist.
// A window of another process (found with FindWindow) gets the message over its
// process's socket with a timeout of kDefaultSendTimeout; for WM_COPYDATA the
// COPYDATASTRUCT's bytes travel along. Other messages cross with their two numbers
// only: a pointer in wParam or lParam means nothing in the other process.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// SendMessage that gives up after the timeout (ms). False when the window does not
// exist, the peer refused or did not answer in time; *result is set on success.
bool SendMessageTimeout(HWND window, UINT message, WPARAM wParam, LPARAM lParam, uint32_t timeoutMs,
                        LRESULT *result);
inline constexpr uint32_t kDefaultSendTimeout = 10000;

// The calling thread's next message for the window (null: any), with its number
// in first..last (0, 0: any). Waits until there is one. 1 for a message, 0 for
// WM_QUIT (whose wParam is the exit code), -1 when the window filter is invalid.
int GetMessage(Message &out, HWND window = nullptr, UINT first = 0, UINT last = 0);
// Like GetMessage without waiting; PM_REMOVE takes the message, PM_NOREMOVE leaves it.
bool PeekMessage(Message &out, HWND window, UINT first, UINT last, UINT remove);
// Waits until the calling thread has a message to take (posted, a due timer, or
// input from the display) or the time-out (ms) passes, in one wait; true when
// there is one. Messages sent from other threads run meanwhile, as in GetMessage.
bool WaitMessage(uint32_t timeoutMs);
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

// The same name gives the same number (0xC000 and up) in every process that shares
// the runtime folder, for as long as the folder lives; names compare without regard
// to case. 0 for an empty name, when numbers run out or the table cannot be read.
UINT RegisterWindowMessage(std::u16string_view name);

// A window of the class (without regard to case) and, when given, the title. This
// process's windows are searched first, then those of the other processes of the
// same user that have windows (through the runtime folder). A handle to another
// process's window works with SendMessage, SendMessageTimeout, PostMessage,
// IsWindow, ShowWindow, SetForegroundWindow, GetClassName and GetWindowProcessId.
HWND FindWindow(std::u16string_view className, const char16_t *title = nullptr);

// The class name as registered; empty for a handle that names no window.
std::u16string GetClassName(HWND window);
// The process that owns the window; 0 for a handle that names no window.
int GetWindowProcessId(HWND window);
// The owner given at creation, else null.
HWND GetParent(HWND window);

// Shows (SW_SHOW, SW_SHOWNORMAL) or hides (SW_HIDE, SW_MINIMIZE) the window. Showing
// a window without an owner makes it the foreground window. Answers whether it was
// visible before.
bool ShowWindow(HWND window, int command);
bool IsWindowVisible(HWND window);

// The foreground window of the desktop, shared by every process of the runtime
// folder: the window is shown and raised; the window that
// loses the foreground gets WM_ACTIVATE (WA_INACTIVE) and the new one WM_ACTIVATE
// (WA_ACTIVE), each posted to its own thread. False for a handle that names no window.
bool SetForegroundWindow(HWND window);
// Null when none, or when the foreground window's process has gone.
HWND GetForegroundWindow();
// The foreground window when it is this process's, or the window of this process that
// was foreground last; null when none.
HWND GetActiveWindow();

} // namespace platform::window
